// What the Windows shell reads of the system for Drive's layout: the registry settings and the
// volumes (platform/windows/drive_volumes.h), in the test's own Wine prefix.

#include "platform/windows/drive_volumes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/wide_strings.h"
#include "resolver/windows_drives.h"  // kVolumeAnswerWait

namespace quillane::windows {
namespace {

// Writes DefaultMountPoint under `key` of `root` for the test's lifetime, then removes the key.
class Setting {
 public:
  Setting(HKEY root, const wchar_t* key, DWORD type, const std::wstring& value)
      : root_(root), key_(key) {
    HKEY opened = nullptr;
    created_ = RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                               nullptr) == ERROR_SUCCESS;
    if (created_) {
      created_ =
          RegSetValueExW(opened, L"DefaultMountPoint", 0, type,
                         reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
      RegCloseKey(opened);
    }
  }
  ~Setting() { RegDeleteTreeW(root_, key_); }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;
  bool created() const { return created_; }

 private:
  HKEY root_;
  const wchar_t* key_;
  bool created_ = false;
};

TEST(DriveVolumesTest, SettingsComeInTheOrderDriveFollowsExpanded) {
  EXPECT_TRUE(mountPointSettings().empty());
  {
    const Setting host(HKEY_LOCAL_MACHINE, L"Software\\Google\\DriveFS", REG_SZ, L"H");
    const Setting user(HKEY_CURRENT_USER, L"Software\\Google\\DriveFS", REG_EXPAND_SZ,
                       L"%SystemDrive%\\Google Drive");
    const Setting policy(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Google\\DriveFS", REG_SZ, L"P:");
    ASSERT_TRUE(host.created() && user.created() && policy.created());
    EXPECT_EQ(mountPointSettings(), (std::vector<std::string>{"P:", "C:\\Google Drive", "H"}));
  }
  {
    const Setting empty(HKEY_CURRENT_USER, L"Software\\Google\\DriveFS", REG_SZ, L"");
    const Setting host(HKEY_LOCAL_MACHINE, L"Software\\Google\\DriveFS", REG_SZ, L"G");
    ASSERT_TRUE(empty.created() && host.created());
    EXPECT_EQ(mountPointSettings(), std::vector<std::string>{"G"});
  }
}

// The root of a letter that no volume has, from Z: down.
std::string unusedLetter() {
  const DWORD used = GetLogicalDrives();
  int letter = 25;
  while (letter > 3 && (used & (1u << letter)) != 0) {
    --letter;
  }
  return {static_cast<char>('A' + letter), ':'};
}

TEST(DriveVolumesTest, TheLettersDriveMayUseAndTheLabelsThatAnswer) {
  const std::vector<std::string> letters = driveLetters();
  EXPECT_NE(std::find(letters.begin(), letters.end(), "C:"), letters.end());
  for (const std::string& letter : letters) {
    const UINT type = GetDriveTypeW(windowsPath(letter).c_str());
    EXPECT_TRUE(type != DRIVE_REMOVABLE && type != DRIVE_CDROM && type != DRIVE_NO_ROOT_DIR)
        << letter;
  }
  // A letter with no volume does not answer; the system drive does, in order.
  const std::string absent = unusedLetter();
  const std::vector<std::optional<std::string>> labels =
      volumeLabelsWithin({absent, "C:"}, kVolumeAnswerWait);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_FALSE(labels[0]) << absent;
  EXPECT_TRUE(labels[1]);
  EXPECT_TRUE(volumeLabelsWithin({}, kVolumeAnswerWait).empty());
}

TEST(DriveVolumesTest, LocalAppDataIsAnAbsoluteFolder) {
  const std::optional<FileURL> local = localAppDataFolder();
  ASSERT_TRUE(local);
  EXPECT_EQ(local->path().substr(1, 2), ":/");
}

}  // namespace
}  // namespace quillane::windows
