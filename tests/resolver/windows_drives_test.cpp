// Which places are Drive for desktop's on Windows, from its settings and the volumes' labels
// (resolver/windows_drives.h). Pure rules over the file-system seam: they run on every platform.

#include "resolver/windows_drives.h"

#include <gtest/gtest.h>

#include <set>

namespace quillane {
namespace {

// A file system on which only the folders named exist.
class FoldersOnly final : public ForwardingFileSystem {
 public:
  explicit FoldersOnly(std::set<std::string> folders)
      : ForwardingFileSystem(real_), folders_(std::move(folders)) {}
  FileKind kindOf(const std::string& path) const override {
    return folders_.count(path) != 0 ? FileKind::folder : FileKind::missing;
  }

 private:
  RealFileSystem real_;
  std::set<std::string> folders_;
};

TEST(WindowsDrivesTest, ASettingNamesALetterOrAFolder) {
  struct Case {
    const char* value;
    std::optional<std::string> place;
  } cases[] = {
      {"G", "G:"},
      {"m", "M:"},
      {" M ", "M:"},
      {"G:", "G:"},
      {"g:\\", "G:"},
      {"G:/", "G:"},
      {"C:\\Users\\Zo\xC3\xA9\\Google Drive", "C:/Users/Zo\xC3\xA9/Google Drive"},
      {"C:\\Users\\Zo\xC3\xA9\\Google Drive\\", "C:/Users/Zo\xC3\xA9/Google Drive"},
      {"D:/Drive", "D:/Drive"},
      {"\\\\server\\share\\Drive", "//server/share/Drive"},
      {"", std::nullopt},
      {"GH", std::nullopt},
      {"7", std::nullopt},
      {"Google Drive", std::nullopt},  // relative
      {"\\Drive", std::nullopt},       // no drive
      {"\\\\", std::nullopt},
      {"G:Drive", std::nullopt},  // relative to G:'s current folder
  };
  for (const Case& c : cases) {
    const std::optional<FileURL> place = mountPointFromSetting(c.value);
    EXPECT_EQ(place ? std::optional(place->path()) : std::nullopt, c.place) << c.value;
  }
}

TEST(WindowsDrivesTest, DrivesLabelHoldsGoogleDriveInAnyCase) {
  for (const char* label :
       {"Google Drive", "GOOGLE DRIVE", "Google Drive (2)", "Lecteur Google Drive"}) {
    EXPECT_TRUE(isDriveVolumeLabel(label)) << label;
  }
  for (const char* label : {"", "Google", "Drive", "GoogleDrive", "Data", "Google  Drive"}) {
    EXPECT_FALSE(isDriveVolumeLabel(label)) << label;
  }
}

TEST(WindowsDrivesTest, TheSettingsPlaceAndTheLabelledRootsThatHoldMyDriveInPathOrder) {
  const FoldersOnly fs({"M:/My Drive", "H:/Mon Drive", "G:/My Drive", "E:/Photos", "D:/My Drive",
                        "C:/Users/Zo\xC3\xA9/Google Drive/My Drive"});
  const std::vector<WindowsVolume> volumes = {
      {"H:", "GOOGLE DRIVE"},  // a second account, French names
      {"G:", "Google Drive"},  // the default letter
      {"E:", "Google Drive"},  // a USB stick labelled so, with no My Drive
      {"D:", "Data"},          // My Drive, but neither labelled nor set
      {"M:", "Google Drive"},  // the setting's letter, labelled too: found once
      {"C:", ""},
  };
  // The administrator's value comes first; one that names no place is passed over.
  EXPECT_EQ(driveRoots({"", "nowhere", "M", "D"}, volumes, fs),
            (std::vector<FileURL>{FileURL("G:", true), FileURL("H:", true), FileURL("M:", true)}));
  // A letter with another label, or none that answered, counts when the setting names it.
  EXPECT_EQ(driveRoots({"D"}, {}, fs), (std::vector<FileURL>{FileURL("D:", true)}));
  // Streaming to a folder.
  EXPECT_EQ(driveRoots({"C:\\Users\\Zo\xC3\xA9\\Google Drive"}, {}, fs),
            (std::vector<FileURL>{FileURL("C:/Users/Zo\xC3\xA9/Google Drive", true)}));
  // The setting's letter was taken (no My Drive there): Drive went to the next one, found by
  // its label.
  EXPECT_EQ(driveRoots({"F"}, {{"G:", "Google Drive"}}, fs),
            (std::vector<FileURL>{FileURL("G:", true)}));
  EXPECT_TRUE(driveRoots({}, {}, fs).empty());
}

class FixedSystem final : public WindowsDriveSystem {
 public:
  std::vector<std::string> mountPointSettings() const override {
    ++asked;
    return {"J"};
  }
  std::vector<WindowsVolume> volumes() const override { return {{"G:", "Google Drive"}}; }
  mutable int asked = 0;
};

TEST(WindowsDrivesTest, TheLayoutNamesTheAccountsBelowLocalAppDataAndAsksOnEachCall) {
  const FoldersOnly fs({"J:/My Drive", "G:/My Drive"});
  const FixedSystem system;
  const auto layout =
      makeWindowsDriveLayout(fs, FileURL("C:/Users/Zo\xC3\xA9/AppData/Local", true), system);
  EXPECT_EQ(layout->accountsFolder(),
            FileURL("C:/Users/Zo\xC3\xA9/AppData/Local/Google/DriveFS", true));
  EXPECT_EQ(system.asked, 0);
  const std::vector<FileURL> expected = {FileURL("G:", true), FileURL("J:", true)};
  EXPECT_EQ(layout->driveMounts(), expected);
  EXPECT_EQ(layout->driveMounts(), expected);  // a drive mounted since is seen on the next link
  EXPECT_EQ(system.asked, 2);
}

}  // namespace
}  // namespace quillane
