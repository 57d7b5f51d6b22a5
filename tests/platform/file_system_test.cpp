#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

TEST(RealFileSystemTest, ListingSkipsHiddenEntriesAndFollowsLinks) {
  testing::ScratchDir scratch;
  scratch.makeFolder("top/folder");
  scratch.makeFolder("top/.hidden-folder");
  scratch.makeFile("top/file.txt");
  scratch.makeFile("top/.hidden-file");
  scratch.makeSymlink("top/link-to-folder", scratch.at("top/folder"));
  scratch.makeSymlink("top/link-to-file", scratch.at("top/file.txt"));
  scratch.makeSymlink("top/broken", scratch.at("nowhere"));

  RealFileSystem fm;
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

TEST(RealFileSystemTest, ListingFailsForMissingFileOrUnreadable) {
  testing::ScratchDir scratch;
  scratch.makeFile("file");
  RealFileSystem fm;
  EXPECT_FALSE(fm.contentsOfDirectory(scratch.url("missing")).has_value());
  EXPECT_FALSE(fm.contentsOfDirectory(scratch.url("file")).has_value());
  EXPECT_TRUE(fm.contentsOfDirectory(scratch.url()).has_value());
}

TEST(RealFileSystemTest, ExistenceFollowsLinks) {
  testing::ScratchDir scratch;
  scratch.makeFolder("d");
  scratch.makeFile("f");
  scratch.makeSymlink("to-d", scratch.at("d"));
  scratch.makeSymlink("broken", scratch.at("none"));
  scratch.makeSymlink("to-f", scratch.at("f"));
  ASSERT_EQ(mkfifo(scratch.at("fifo").c_str(), 0600), 0);
  RealFileSystem fm;
  const struct {
    const char* name;
    FileKind kind;
  } cases[] = {{"d", FileKind::folder},    {"f", FileKind::regularFile},
               {"to-d", FileKind::folder}, {"to-f", FileKind::regularFile},
               {"fifo", FileKind::other},  {"broken", FileKind::missing},
               {"none", FileKind::missing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fm.kindOf(scratch.at(c.name)), c.kind);
    EXPECT_EQ(fm.exists(scratch.at(c.name)), c.kind != FileKind::missing);
    EXPECT_EQ(fm.isFolder(scratch.at(c.name)), c.kind == FileKind::folder);
  }
}

// A Linux file manager opens every folder, ".app" ones too: none is a package.
TEST(RealFileSystemTest, NoFolderIsAPackage) {
  testing::ScratchDir scratch;
  scratch.makeFolder("Plain");
  scratch.makeFolder("Tool.app");
  scratch.makeFolder("Other.APP");
  scratch.makeFile("file.app");
  RealFileSystem fm;
  struct Case {
    const char* name;
    bool isDirectory;
  } cases[] = {{"Plain", true}, {"Tool.app", true}, {"Other.APP", true}, {"file.app", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto values = fm.resourceValues(scratch.url(c.name));
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->isDirectory, c.isDirectory);
    EXPECT_EQ(values->isPackage, false);
    EXPECT_EQ(values->isApplication, false);
    EXPECT_EQ(fm.isPackage(scratch.url(c.name)), false);
  }
  EXPECT_FALSE(fm.resourceValues(scratch.url("gone")).has_value());
}

// What stands at each name, for the walk: held when it is a folder (links followed), asked both
// by path and of the folder above; there when anything is.
TEST(RealFileSystemTest, HeldFoldersFollowLinksAndTellWhereTheyReallyAre) {
  testing::ScratchDir scratch;
  scratch.makeFolder("real/d");
  scratch.makeFile("real/f");
  scratch.makeSymlink("real/to-d", scratch.at("real/d"));
  scratch.makeSymlink("real/to-f", scratch.at("real/f"));
  scratch.makeSymlink("real/broken", scratch.at("none"));
  scratch.makeSymlink("linked", scratch.at("real"));
  ASSERT_EQ(mkfifo(scratch.at("real/fifo").c_str(), 0600), 0);
  RealFileSystem fm;
  const std::string real = scratch.at("real");
  const struct {
    const char* name;
    const char* realPath;  // null: not a folder
    bool exists;
  } cases[] = {{"d", "/d", true},       {"to-d", "/d", true},    {"f", nullptr, true},
               {"to-f", nullptr, true}, {"fifo", nullptr, true}, {"broken", nullptr, false},
               {"none", nullptr, false}};
  // Through a link to the parent: every real location is below the link's target.
  const std::optional<HeldFolder> parent = fm.holdFolder(scratch.url("linked"));
  ASSERT_TRUE(parent.has_value());
  EXPECT_EQ(parent->url(), FileURL(scratch.at("linked"), true));
  EXPECT_EQ(fm.realLocation(*parent), FileURL(real, true));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<HeldFolder> inParent = fm.holdFolderIn(*parent, c.name);
    const std::optional<HeldFolder> byPath =
        fm.holdFolder(scratch.url("linked/" + std::string(c.name)));
    ASSERT_EQ(inParent.has_value(), c.realPath != nullptr);
    ASSERT_EQ(byPath.has_value(), c.realPath != nullptr);
    EXPECT_EQ(fm.existsIn(*parent, c.name), c.exists);
    if (c.realPath != nullptr) {
      EXPECT_EQ(inParent->url(), FileURL(scratch.at("linked/" + std::string(c.name)), true));
      EXPECT_EQ(fm.realLocation(*inParent), FileURL(real + c.realPath, true));
      EXPECT_EQ(fm.realLocation(*byPath), FileURL(real + c.realPath, true));
    }
  }
}

// A held folder stays the folder it was; once it is gone, its real location is resolved by path
// as far as the path still goes.
TEST(RealFileSystemTest, AHeldFolderThatIsRemovedIsResolvedByPath) {
  testing::ScratchDir scratch;
  scratch.makeFolder("real/gone");
  scratch.makeSymlink("linked", scratch.at("real"));
  RealFileSystem fm;
  const std::optional<HeldFolder> held = fm.holdFolder(scratch.url("linked/gone"));
  ASSERT_TRUE(held.has_value());
  ASSERT_EQ(rmdir(scratch.at("real/gone").c_str()), 0);
  EXPECT_EQ(fm.realLocation(*held), FileURL(scratch.at("real/gone"), true));
  EXPECT_FALSE(fm.existsIn(*held, "anything"));
}

// The walk that a fake scripting its folders path by path gets (and a platform without one of
// its own): each level a test of its whole path.
TEST(FileSystemTest, TheDefaultWalkAsksByPath) {
  class ScriptedFolders final : public FileSystem {
   public:
    std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(const FileURL&) const override {
      return std::nullopt;
    }
    FileKind kindOf(const std::string& path) const override {
      asked.push_back(path);
      return path == "/a" || path == "/a/b" ? FileKind::folder
             : path == "/a/f"               ? FileKind::regularFile
                                            : FileKind::missing;
    }
    std::optional<ResourceValues> resourceValues(const FileURL&) const override {
      return std::nullopt;
    }
    FileURL homeDirectoryForCurrentUser() const override { return FileURL("/", true); }
    mutable std::vector<std::string> asked;
  } fm;
  const std::optional<HeldFolder> a = fm.holdFolder(FileURL("/a", true));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->descriptor(), -1);
  const std::optional<HeldFolder> b = fm.holdFolderIn(*a, "b");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->url(), FileURL("/a/b", true));
  EXPECT_FALSE(fm.holdFolderIn(*a, "f").has_value());
  EXPECT_TRUE(fm.existsIn(*a, "f"));
  EXPECT_FALSE(fm.existsIn(*a, "none"));
  EXPECT_EQ(fm.isPackage(FileURL("/a/b", true)), false);
  EXPECT_EQ(fm.asked, (std::vector<std::string>{"/a", "/a/b", "/a/f", "/a/f", "/a/none"}));
}

TEST(RealFileSystemTest, HomeComesFromAnAbsoluteHomeVariable) {
  const char* saved = getenv("HOME");
  const std::string previous = saved ? saved : "";
  RealFileSystem fm;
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
