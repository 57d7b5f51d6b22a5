#include "platform/file_manager.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

TEST(RealFileManagerTest, ListingSkipsHiddenEntriesAndFollowsLinks) {
  testing::ScratchDir scratch;
  scratch.makeFolder("top/folder");
  scratch.makeFolder("top/.hidden-folder");
  scratch.makeFile("top/file.txt");
  scratch.makeFile("top/.hidden-file");
  scratch.makeSymlink("top/link-to-folder", scratch.at("top/folder"));
  scratch.makeSymlink("top/link-to-file", scratch.at("top/file.txt"));
  scratch.makeSymlink("top/broken", scratch.at("nowhere"));

  RealFileManager fm;
  const auto entries = fm.contentsOfDirectory(scratch.url("top"));
  ASSERT_TRUE(entries.has_value());
  std::vector<std::pair<std::string, bool>> seen;
  for (const DirectoryEntry& e : *entries) {
    seen.emplace_back(e.url.lastPathComponent(), e.isDirectory);
    EXPECT_EQ(e.url.path(), scratch.at("top/" + e.url.lastPathComponent()));
  }
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<std::string, bool>> expected = {{"broken", false},
                                                              {"file.txt", false},
                                                              {"folder", true},
                                                              {"link-to-file", false},
                                                              {"link-to-folder", true}};
  EXPECT_EQ(seen, expected);
}

TEST(RealFileManagerTest, ListingFailsForMissingFileOrUnreadable) {
  testing::ScratchDir scratch;
  scratch.makeFile("file");
  RealFileManager fm;
  EXPECT_FALSE(fm.contentsOfDirectory(scratch.url("missing")).has_value());
  EXPECT_FALSE(fm.contentsOfDirectory(scratch.url("file")).has_value());
  EXPECT_TRUE(fm.contentsOfDirectory(scratch.url()).has_value());
}

TEST(RealFileManagerTest, ExistenceFollowsLinks) {
  testing::ScratchDir scratch;
  scratch.makeFolder("d");
  scratch.makeFile("f");
  scratch.makeSymlink("to-d", scratch.at("d"));
  scratch.makeSymlink("broken", scratch.at("none"));
  scratch.makeSymlink("to-f", scratch.at("f"));
  ASSERT_EQ(mkfifo(scratch.at("fifo").c_str(), 0600), 0);
  RealFileManager fm;
  struct Case {
    const char* name;
    bool exists;
    bool isDirectory;
    bool isRegularFile;
  } cases[] = {{"d", true, true, false},     {"f", true, false, true},
               {"to-d", true, true, false},  {"to-f", true, false, true},
               {"fifo", true, false, false}, {"broken", false, false, false},
               {"none", false, false, false}};
  for (const Case& c : cases) {
    bool isDirectory = false;
    EXPECT_EQ(fm.fileExistsAtPath(scratch.at(c.name), &isDirectory), c.exists) << c.name;
    EXPECT_EQ(isDirectory, c.isDirectory) << c.name;
    EXPECT_EQ(fm.fileExistsAtPath(scratch.at(c.name)), c.exists) << c.name;
    EXPECT_EQ(fm.regularFileExistsAtPath(scratch.at(c.name)), c.isRegularFile) << c.name;
  }
}

TEST(RealFileManagerTest, ResourceValuesMarkAppFoldersAsPackages) {
  testing::ScratchDir scratch;
  scratch.makeFolder("Plain");
  scratch.makeFolder("Tool.app");
  scratch.makeFolder("Other.APP");
  scratch.makeFile("file.app");
  RealFileManager fm;
  struct Case {
    const char* name;
    bool isDirectory;
    bool isPackage;
  } cases[] = {{"Plain", true, false},
               {"Tool.app", true, true},
               {"Other.APP", true, true},
               {"file.app", false, false}};
  for (const Case& c : cases) {
    const auto values = fm.resourceValues(scratch.url(c.name));
    ASSERT_TRUE(values.has_value()) << c.name;
    EXPECT_EQ(values->isDirectory, c.isDirectory) << c.name;
    EXPECT_EQ(values->isPackage, c.isPackage) << c.name;
    EXPECT_EQ(values->isApplication, c.isPackage) << c.name;
  }
  EXPECT_FALSE(fm.resourceValues(scratch.url("gone")).has_value());
}

TEST(RealFileManagerTest, HomeComesFromAnAbsoluteHomeVariable) {
  const char* saved = getenv("HOME");
  const std::string previous = saved ? saved : "";
  RealFileManager fm;
  setenv("HOME", "/tmp/somewhere/", 1);
  EXPECT_EQ(fm.homeDirectoryForCurrentUser(), FileURL("/tmp/somewhere", true));
  // A relative HOME is not used: the password database's home folder stands in.
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->pw_dir[0], '/');
  for (const char* relative : {"relative/home", ""}) {
    SCOPED_TRACE(relative);
    setenv("HOME", relative, 1);
    EXPECT_EQ(fm.homeDirectoryForCurrentUser(), FileURL(entry->pw_dir, true));
  }
  if (saved) {
    setenv("HOME", previous.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
}  // namespace quillane
