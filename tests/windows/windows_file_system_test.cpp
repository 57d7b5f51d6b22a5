// RealFileSystem and the core's direct file operations on Win32, on real scratch folders (under
// Wine here; Wine cannot make symbolic links, so links are left to a real Windows).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/native_files.h"
#include "platform/wide_strings.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::ScratchDir;

std::vector<std::pair<std::string, bool>> listed(const RealFileSystem& fs, const FileURL& folder) {
  std::vector<std::pair<std::string, bool>> names;
  const auto entries = fs.contentsOfDirectory(folder);
  if (!entries) {
    return {{"(cannot be listed)", false}};
  }
  for (const DirectoryEntry& entry : *entries) {
    names.emplace_back(entry.url.lastPathComponent(), entry.isDirectory);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WindowsFileSystemTest, ListingsLeaveHiddenEntriesOutAndKeepNamesInUTF8) {
  ScratchDir home;
  home.makeFolder("f/\xC3\x89t\xC3\xA9");  // "Été"
  home.makeFile("f/notes.txt");
  home.makeFolder("f/.cache");
  const std::string hidden = home.makeFolder("f/Cach\xC3\xA9");
  ASSERT_NE(SetFileAttributesW(windows::windowsPath(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  home.makeFolder("empty");

  const RealFileSystem fs(home.url());
  const std::vector<std::pair<std::string, bool>> expected = {{"notes.txt", false},
                                                              {"\xC3\x89t\xC3\xA9", true}};
  EXPECT_EQ(listed(fs, home.url("f")), expected);
  const auto entries = fs.contentsOfDirectory(home.url("f"));
  ASSERT_TRUE(entries);
  for (const DirectoryEntry& entry : *entries) {
    EXPECT_EQ(entry.url, home.url("f").appendingPathComponent(entry.url.lastPathComponent(),
                                                              entry.isDirectory));
  }
  EXPECT_TRUE(fs.contentsOfDirectory(home.url("empty"))->empty());
  EXPECT_FALSE(fs.contentsOfDirectory(home.url("missing")));
  EXPECT_FALSE(fs.contentsOfDirectory(home.url("f/notes.txt")));
}

TEST(WindowsFileSystemTest, DriveRootsAreListedAsRoots) {
  const RealFileSystem fs;
  const auto root = fs.contentsOfDirectory(FileURL("C:", true));
  ASSERT_TRUE(root);
  EXPECT_TRUE(std::any_of(root->begin(), root->end(), [](const DirectoryEntry& entry) {
    return entry.isDirectory && entry.url.path().starts_with("C:/") &&
           entry.url.path().find('/', 3) == std::string::npos;
  }));
  EXPECT_EQ(fs.kindOf("C:"), FileKind::folder);
}

TEST(WindowsFileSystemTest, KindsAndResourceValues) {
  ScratchDir home;
  home.makeFolder("Outil.app");
  home.makeFile("a.txt", "x");
  const RealFileSystem fs(home.url());
  EXPECT_EQ(fs.kindOf(home.at("Outil.app")), FileKind::folder);
  EXPECT_EQ(fs.kindOf(home.at("a.txt")), FileKind::regularFile);
  EXPECT_EQ(fs.kindOf(home.at("absent")), FileKind::missing);
  EXPECT_EQ(fs.kindOf(home.at("absent/deeper")), FileKind::missing);
  EXPECT_NE(fs.kindOf(home.at("NUL")), FileKind::regularFile);  // a device, in any folder

  // No folder is a bundle on Windows: a folder named like one opens.
  const auto values = fs.resourceValues(home.url("Outil.app"));
  ASSERT_TRUE(values);
  EXPECT_EQ(values->isDirectory, true);
  EXPECT_EQ(values->isPackage, false);
  EXPECT_EQ(values->isApplication, false);
  EXPECT_EQ(fs.resourceValues(home.url("a.txt", false))->isDirectory, false);
  EXPECT_FALSE(fs.resourceValues(home.url("absent")));
  EXPECT_EQ(fs.homeDirectoryForCurrentUser(), home.url());
  EXPECT_EQ(RealFileSystem().homeDirectoryForCurrentUser().path().substr(1, 2), ":/");
}

// The walk by held folders on Win32: a drive root and folders below it held, a file and a missing
// name not; the real location read from the held handle. (That it follows a folder renamed while
// held cannot be shown under Wine, whose GetFinalPathNameByHandleW gives the path the handle was
// opened by.)
TEST(WindowsFileSystemTest, HeldFoldersAndWhereTheyReallyAre) {
  ScratchDir home;
  home.makeFolder("Projets/Q1");
  home.makeFile("Projets/a.txt", "x");
  const RealFileSystem fs(home.url());
  const std::optional<HeldFolder> root = fs.holdFolder(FileURL("C:", true));
  ASSERT_TRUE(root);
  EXPECT_NE(root->descriptor(), -1);
  EXPECT_EQ(fs.realLocation(*root), FileURL("C:", true));
  const std::optional<HeldFolder> projets = fs.holdFolder(home.url("Projets"));
  ASSERT_TRUE(projets);
  EXPECT_EQ(fs.realLocation(*projets), home.url("Projets"));
  EXPECT_FALSE(fs.holdFolder(home.url("Projets/a.txt")));
  EXPECT_FALSE(fs.holdFolderIn(*projets, "a.txt"));
  EXPECT_TRUE(fs.existsIn(*projets, "a.txt"));
  EXPECT_FALSE(fs.holdFolderIn(*projets, "absent"));
  EXPECT_FALSE(fs.existsIn(*projets, "absent"));
  const std::optional<HeldFolder> q1 = fs.holdFolderIn(*projets, "Q1");
  ASSERT_TRUE(q1);
  EXPECT_NE(q1->descriptor(), -1);
  EXPECT_EQ(q1->url(), home.url("Projets/Q1"));
  EXPECT_EQ(fs.realLocation(*q1), home.url("Projets/Q1"));
}

TEST(WindowsFileSystemTest, DirectFileOperations) {
  ScratchDir home;
  home.makeFile("Zo\xC3\xA9/db", "SQLite format 3");
  unsigned char start[6] = {};
  EXPECT_TRUE(readFileStart(home.at("Zo\xC3\xA9/db"), start, sizeof start));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(start), sizeof start), "SQLite");
  unsigned char tooMuch[64] = {};
  EXPECT_FALSE(readFileStart(home.at("Zo\xC3\xA9/db"), tooMuch, sizeof tooMuch));
  EXPECT_FALSE(readFileStart(home.at("Zo\xC3\xA9"), start, sizeof start));  // a folder
  EXPECT_FALSE(readFileStart(home.at("absent"), start, sizeof start));

  EXPECT_TRUE(entryIsMissing(home.at("absent")));
  EXPECT_TRUE(entryIsMissing(home.at("absent/deeper")));
  EXPECT_FALSE(entryIsMissing(home.at("Zo\xC3\xA9/db")));

  // The real location comes with the case that the disk has, "/" between components.
  std::string shouted = home.at("ZO\xC3\x89/DB");
  EXPECT_EQ(resolvedPath(shouted), home.at("Zo\xC3\xA9/db"));
  EXPECT_EQ(resolvedPath(home.at("absent")), std::nullopt);
  EXPECT_EQ(FileURL(home.at("Zo\xC3\xA9/./db")).resolvingSymlinksInPath(),
            FileURL(home.at("Zo\xC3\xA9/db")));
}

}  // namespace
}  // namespace quillane
