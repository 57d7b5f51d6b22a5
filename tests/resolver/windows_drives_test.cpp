// Which places are Drive for desktop's on Windows, from its settings and the volumes' labels
// (resolver/windows_drives.h). Pure rules over the file-system seam: they run on every platform.

#include "resolver/windows_drives.h"

#include <gtest/gtest.h>

#include <map>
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

// A system of fixed answers that records which letters were asked for their label.
class FixedSystem final : public WindowsDriveSystem {
 public:
  FixedSystem(std::vector<std::string> settings,
              std::map<std::string, std::optional<std::string>> labels)
      : settings_(std::move(settings)), labels_(std::move(labels)) {}
  std::vector<std::string> mountPointSettings() const override { return settings_; }
  std::vector<std::string> driveLetters() const override {
    std::vector<std::string> letters;
    for (const auto& [root, label] : labels_) {
      letters.push_back(root);
    }
    return letters;
  }
  std::vector<std::optional<std::string>> volumeLabels(
      const std::vector<std::string>& roots) const override {
    std::vector<std::optional<std::string>> labels;
    for (const std::string& root : roots) {
      asked.push_back(root);
      labels.push_back(labels_.at(root));
    }
    return labels;
  }
  mutable std::vector<std::string> asked;

 private:
  std::vector<std::string> settings_;
  std::map<std::string, std::optional<std::string>> labels_;
};

std::vector<FileURL> roots(std::initializer_list<const char*> paths) {
  std::vector<FileURL> urls;
  for (const char* path : paths) {
    urls.emplace_back(path, true);
  }
  return urls;
}

TEST(WindowsDrivesTest, TheSettingsPlaceAndTheLabelledLettersThatHoldMyDriveInPathOrder) {
  const FoldersOnly fs({"M:/My Drive", "H:/Mon Drive", "G:/My Drive", "E:/Photos", "D:/My Drive",
                        "K:/My Drive", "C:/Users/Zo\xC3\xA9/Google Drive/My Drive"});
  const std::map<std::string, std::optional<std::string>> letters = {
      {"H:", "GOOGLE DRIVE"},  // a second account, French names
      {"G:", "Google Drive"},  // the default letter
      {"E:", "Google Drive"},  // a USB stick labelled so, with no My Drive
      {"D:", "Data"},          // My Drive, but neither labelled nor set
      {"K:", std::nullopt},    // My Drive, but its label did not come in time
      {"M:", "Google Drive"},  // the setting's letter, labelled too: found once
      {"C:", ""},
  };
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::map<std::string, std::optional<std::string>> letters;
    std::vector<FileURL> expected;
  } cases[] = {
      // The administrator's value comes first; one that names no place is passed over.
      {"settings in order", {"", "nowhere", "M", "D"}, letters, roots({"G:", "H:", "M:"})},
      {"a set letter needs no label", {"D"}, {}, roots({"D:"})},
      {"streaming to a folder",
       {"C:\\Users\\Zo\xC3\xA9\\Google Drive"},
       {},
       roots({"C:/Users/Zo\xC3\xA9/Google Drive"})},
      // The setting's letter was taken (no My Drive there): Drive went to the next one, found by
      // its label.
      {"the set letter was taken", {"F"}, {{"G:", "Google Drive"}}, roots({"G:"})},
      {"no setting, no letter", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const FixedSystem system(c.settings, c.letters);
    EXPECT_EQ(driveRoots(system, fs), c.expected) << c.name;
  }
}

TEST(WindowsDrivesTest, OnlyLettersThatHoldMyDriveAreAskedForTheirLabel) {
  const FoldersOnly fs({"G:/My Drive", "M:/My Drive", "D:/Mon Drive"});
  const FixedSystem system({"M"}, {{"C:", ""},
                                   {"D:", "Data"},
                                   {"E:", "Google Drive"},
                                   {"G:", "Google Drive"},
                                   {"M:", "Google Drive"}});
  EXPECT_EQ(driveRoots(system, fs), roots({"G:", "M:"}));
  // C: and E: hold no My Drive; M: is the setting's and needs no label.
  EXPECT_EQ(system.asked, (std::vector<std::string>{"D:", "G:"}));
}

TEST(WindowsDrivesTest, TheLayoutNamesTheAccountsBelowLocalAppDataAndAsksOnEachCall) {
  const FoldersOnly fs({"J:/My Drive", "G:/My Drive"});
  const FixedSystem system({"J"}, {{"G:", "Google Drive"}});
  const auto layout =
      makeWindowsDriveLayout(fs, FileURL("C:/Users/Zo\xC3\xA9/AppData/Local", true), system);
  EXPECT_EQ(layout->accountsFolder(),
            FileURL("C:/Users/Zo\xC3\xA9/AppData/Local/Google/DriveFS", true));
  EXPECT_TRUE(system.asked.empty());
  EXPECT_EQ(layout->driveMounts(), roots({"G:", "J:"}));
  EXPECT_EQ(layout->driveMounts(), roots({"G:", "J:"}));  // a drive mounted since shows next time
  EXPECT_EQ(system.asked, (std::vector<std::string>{"G:", "G:"}));
}

}  // namespace
}  // namespace quillane
