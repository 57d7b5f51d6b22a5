#include <gtest/gtest.h>

#include "resolver/drive_resolver.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::RecordingFileSystem;
using testing::ScratchDir;

const std::string kMounts = "Library/CloudStorage/";
const std::string kDriveFS = "Library/Application Support/Google/DriveFS";

TEST(ResolveTest, NoMountMeansDriveNotRunningForEveryIdentifier) {
  ScratchDir home;
  home.makeFolder("Library/CloudStorage/OneDrive-x");
  home.makeFile(kDriveFS + "/acct/metadata_sqlite_db", "not read");
  RecordingFileSystem fm(home.url());
  for (const std::string id : {"root", "Root", "1AbC_-xyz"}) {
    EXPECT_EQ(DriveResolver(fm).resolve(id), ResolveResult::driveNotRunning()) << id;
  }
  // Only the list of mirrored folders beside the accounts is looked for; no account is read.
  EXPECT_FALSE(fm.touched(home.at(kDriveFS + "/acct")));
}

TEST(ResolveTest, RootIsTheFirstMountWithAMyDriveFolder) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-A/Shared drives");
  home.makeFolder(kMounts + "GoogleDrive-B/Mon Drive");
  home.makeFolder(kMounts + "GoogleDrive-C/My Drive");
  RecordingFileSystem fm(home.url());
  EXPECT_EQ(DriveResolver(fm).resolve("root"),
            ResolveResult::exact(home.url(kMounts + "GoogleDrive-B/Mon Drive")));
  EXPECT_FALSE(fm.touchedInside(home.at(kMounts + "GoogleDrive-C")));  // not probed
  EXPECT_FALSE(fm.touched(home.at(kDriveFS)));                         // no database for "root"
}

TEST(ResolveTest, RootWithoutMyDriveIsNotOnDiskAsMonDrive) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-A/Shared drives/My Drive");
  home.makeFolder(kMounts + "GoogleDrive-B/my drive");
  RecordingFileSystem fm(home.url());
  EXPECT_EQ(DriveResolver(fm).resolve("root"), ResolveResult::notOnDisk({"Mon Drive"}));
}

TEST(ResolveTest, OtherSpellingsOfRootAreItemsForTheDatabases) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-A/My Drive");
  home.makeFolder(kDriveFS + "/acct");
  RecordingFileSystem fm(home.url());
  for (const std::string id : {"Root", "ROOT", "root "}) {
    fm.clear();
    EXPECT_EQ(DriveResolver(fm).resolve(id), ResolveResult::notInDatabase()) << id;
    EXPECT_TRUE(fm.touched(home.at(kDriveFS))) << id;
  }
}

}  // namespace
}  // namespace quillane
