// The Windows system as the resolver's Drive rules ask it (resolver/windows_drives.h): what
// platform/windows/drive_volumes.h reads of the registry and the volumes, each label asked for
// kVolumeAnswerWait at most. quillane.exe and quillane-doctor.exe both read the drives through it.
//
// Stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/drive_volumes.h"
#include "resolver/windows_drives.h"

namespace quillane::windows {

class SystemDriveReader : public WindowsDriveSystem {
 public:
  std::vector<std::string> mountPointSettings() const override {
    return windows::mountPointSettings();
  }
  std::vector<std::string> driveLetters() const override { return windows::driveLetters(); }
  std::vector<std::optional<std::string>> volumeLabels(
      const std::vector<std::string>& roots) const override {
    return volumeLabelsWithin(roots, kVolumeAnswerWait);
  }
};

}  // namespace quillane::windows
