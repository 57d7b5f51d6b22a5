#include <gtest/gtest.h>

#include "resolver/drive_resolver.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::RecordingFileSystem;
using testing::ScratchDir;

std::vector<std::string> names(const std::vector<FileURL>& urls) {
  std::vector<std::string> result;
  for (const FileURL& url : urls)
    result.push_back(url.lastPathComponent());
  return result;
}

TEST(SubdirectoriesTest, VisibleFoldersAndLinksToFoldersInPathOrder) {
  ScratchDir home;
  home.makeFolder("f/b");
  home.makeFolder("f/C");
  home.makeFolder("f/e\xCC\x81t\xC3\xA9");  // NFD "été" sorts as its NFC form
  home.makeFolder("f/\xC3\xA8re");          // "ère": before "é…" in NFC
  home.makeFolder("f/.hidden");
  home.makeFile("f/file");
  home.makeSymlink("f/a-link", home.at("f/b"));
  home.makeSymlink("f/broken", home.at("nowhere"));
  home.makeSymlink("f/file-link", home.at("f/file"));
  RecordingFileSystem fm(home.url());
  const std::vector<FileURL> folders = DriveResolver(fm).subdirectories(home.url("f"));
  EXPECT_EQ(names(folders),
            (std::vector<std::string>{"C", "a-link", "b", "\xC3\xA8re", "e\xCC\x81t\xC3\xA9"}));
  EXPECT_EQ(folders[1].path(), home.at("f/a-link"));  // the link keeps its own URL
}

// Two folders whose names differ only by letter case are two folders, in scalar order, where the
// volume keeps them apart (not on macOS's default APFS, which folds case).
TEST(SubdirectoriesTest, NamesThatDifferOnlyByCaseAreTwoFoldersWhereTheVolumeKeepsThemApart) {
  ScratchDir home;
  if (!home.keepsApart("b", "B")) {
    GTEST_SKIP() << "the volume of " << home.path() << " folds letter case: b and B are one name";
  }
  home.makeFolder("f/b");
  home.makeFolder("f/B");
  RecordingFileSystem fm(home.url());
  EXPECT_EQ(names(DriveResolver(fm).subdirectories(home.url("f"))),
            (std::vector<std::string>{"B", "b"}));
}

TEST(SubdirectoriesTest, UnlistableFoldersAreEmpty) {
  ScratchDir home;
  home.makeFile("file");
  RecordingFileSystem fm(home.url());
  DriveResolver resolver(fm);
  EXPECT_TRUE(resolver.subdirectories(home.url("missing")).empty());
  EXPECT_TRUE(resolver.subdirectories(home.url("file")).empty());
}

TEST(DriveMountsTest, OnlyFoldersNamedWithThePrefixInPathOrder) {
  ScratchDir home;
  const std::string cs = "Library/CloudStorage/";
  home.makeFolder(cs + "GoogleDrive-a");
  home.makeFolder(cs + "GoogleDrive-B");
  home.makeFolder(cs + "GoogleDrive-");
  home.makeFolder(cs + "googledrive-x");
  home.makeFolder(cs + ".GoogleDrive-hidden");
  home.makeFolder(cs + "OneDrive-x");
  home.makeFile(cs + "GoogleDrive-file");
  home.makeFolder("elsewhere/target");
  home.makeSymlink(cs + "GoogleDrive-link", home.at("elsewhere/target"));
  RecordingFileSystem fm(home.url());
  const std::vector<FileURL> mounts = DriveResolver(fm).driveMounts();
  EXPECT_EQ(names(mounts), (std::vector<std::string>{"GoogleDrive-", "GoogleDrive-B",
                                                     "GoogleDrive-a", "GoogleDrive-link"}));
  EXPECT_EQ(mounts.back().path(), home.at(cs + "GoogleDrive-link"));
}

TEST(DriveMountsTest, NoCloudStorageFolderMeansNoMounts) {
  ScratchDir home;
  RecordingFileSystem fm(home.url());
  EXPECT_TRUE(DriveResolver(fm).driveMounts().empty());
}

TEST(MyDriveTest, EnglishNameFirstAndFoldersOnly) {
  ScratchDir home;
  home.makeFolder("both/My Drive");
  home.makeFolder("both/Mon Drive");
  home.makeFile("file-english/My Drive");
  home.makeFolder("file-english/Mon Drive");
  home.makeFolder("neither/Shared drives");
  home.makeFolder("german/Geteilte Ablagen");
  home.makeFolder("german/Meine Ablage");
  home.makeFolder("link/real");
  home.makeSymlink("link/My Drive", home.at("link/real"));
  RecordingFileSystem fm(home.url());
  DriveResolver resolver(fm);
  EXPECT_EQ(resolver.myDrive(home.url("both")), home.url("both/My Drive"));
  EXPECT_EQ(resolver.myDrive(home.url("file-english")), home.url("file-english/Mon Drive"));
  EXPECT_EQ(resolver.myDrive(home.url("neither")), std::nullopt);
  EXPECT_EQ(resolver.myDrive(home.url("german")), home.url("german/Meine Ablage"));
  EXPECT_EQ(resolver.myDrive(home.url("link")), home.url("link/My Drive"));

  // The mount itself is never listed: only the names are tested, English and French first.
  fm.clear();
  resolver.myDrive(home.url("neither"));
  EXPECT_TRUE(fm.listed.empty());
  std::vector<std::string> tested;
  for (const std::string_view name : kMyDriveNames) {
    tested.push_back(home.at("neither/" + std::string(name)));
  }
  EXPECT_EQ(fm.tested, tested);
  EXPECT_EQ(kMyDriveNames[0], "My Drive");
  EXPECT_EQ(kMyDriveNames[1], "Mon Drive");
}

}  // namespace
}  // namespace quillane
