#include "platform/windows/drive_volumes.h"

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/wide_strings.h"
#include "platform/win32_known_folders.h"

namespace quillane::windows {

namespace {

// A registry string value, expanded, or nothing when it is not set, not a string, or empty.
std::optional<std::wstring> registryString(HKEY root, const wchar_t* key, const wchar_t* name) {
  DWORD bytes = 0;
  // REG_SZ takes a REG_EXPAND_SZ value too, expanded (asking for REG_EXPAND_SZ itself would
  // require it unexpanded).
  constexpr DWORD kFlags = RRF_RT_REG_SZ;
  if (RegGetValueW(root, key, name, kFlags, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
      bytes < sizeof(wchar_t)) {
    return std::nullopt;
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key, name, kFlags, nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value.empty() ? std::nullopt : std::optional(std::move(value));
}

// Whether Drive may have put its drive at `root`: anything but a removable drive (a floppy, a
// card reader, a USB stick), an optical drive, or a root that is not there. A type that Windows
// cannot tell is kept: it is not known to be one of those.
bool driveMayUse(const wchar_t* root) {
  switch (GetDriveTypeW(root)) {
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
    case DRIVE_NO_ROOT_DIR:
      return false;
    default:  // fixed, network, RAM disk, unknown
      return true;
  }
}

// The answers of one scan, shared by the scan and its threads so that either may go first.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<std::string>> labels;
  size_t pending = 0;
};

void askLabel(const std::shared_ptr<Answers>& answers, size_t index, const std::wstring& root) {
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, nullptr);
  wchar_t label[MAX_PATH + 1] = {};
  // A volume that fails is asked once more before it counts as not answering.
  bool answered = false;
  for (int attempt = 0; attempt < 2 && !answered; ++attempt) {
    answered = GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                     nullptr, 0) != 0;
  }
  const std::lock_guard<std::mutex> lock(answers->mutex);
  if (answered) {
    answers->labels[index] = utf8FromWide(label);
  }
  --answers->pending;
  answers->changed.notify_one();
}

}  // namespace

std::vector<std::string> mountPointSettings() {
  struct Place {
    HKEY root;
    const wchar_t* key;
  };
  const Place kPlaces[] = {
      {HKEY_LOCAL_MACHINE, L"Software\\Policies\\Google\\DriveFS"},
      {HKEY_CURRENT_USER, L"Software\\Google\\DriveFS"},
      {HKEY_LOCAL_MACHINE, L"Software\\Google\\DriveFS"},
  };
  std::vector<std::string> settings;
  for (const Place& place : kPlaces) {
    if (std::optional<std::wstring> value =
            registryString(place.root, place.key, L"DefaultMountPoint")) {
      settings.push_back(utf8FromWide(*value));
    }
  }
  return settings;
}

std::vector<std::string> driveLetters() {
  const DWORD letters = GetLogicalDrives();
  std::vector<std::string> roots;
  for (int letter = 0; letter < 26; ++letter) {
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
    if ((letters & (1u << letter)) != 0 && driveMayUse(root)) {
      roots.push_back(corePath(root));
    }
  }
  return roots;
}

std::vector<std::optional<std::string>> volumeLabelsWithin(const std::vector<std::string>& roots,
                                                           std::chrono::milliseconds wait) {
  const auto answers = std::make_shared<Answers>();
  answers->labels.resize(roots.size());
  answers->pending = roots.size();
  for (size_t index = 0; index < roots.size(); ++index) {
    const std::wstring root = windowsPath(roots[index]);
    try {
      std::thread(askLabel, answers, index, root).detach();
    } catch (const std::system_error&) {
      askLabel(answers, index, root);  // no thread to be had: ask here, unbounded
    }
  }
  std::unique_lock<std::mutex> lock(answers->mutex);
  answers->changed.wait_for(lock, wait, [&] { return answers->pending == 0; });
  return answers->labels;
}

std::optional<FileURL> localAppDataFolder() {
  if (const std::optional<std::string> known = knownFolderPath(FOLDERID_LocalAppData)) {
    return FileURL(*known, true);
  }
  if (const std::optional<std::wstring> value = environmentValue(L"LOCALAPPDATA")) {
    return FileURL(corePath(*value), true);
  }
  return std::nullopt;
}

}  // namespace quillane::windows
