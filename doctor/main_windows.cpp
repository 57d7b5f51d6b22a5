// quillane-doctor's entry on Windows: a console program. The accounts and mounts are those that
// quillane.exe reads (resolver/windows_drives.h, from the system through
// platform/windows/drive_volumes.h and app/windows_drive_system.h), and every letter that Drive may
// use is listed with its label, since the mounts are told by their label when Drive's own setting
// does not name them. The arguments come as UTF-16 and are passed on as UTF-8; the report is
// written as UTF-8, with the console told so.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/windows_drive_system.h"
#include "doctor/doctor.h"
#include "platform/file_system.h"
#include "platform/wide_strings.h"
#include "platform/windows/drive_volumes.h"
#include "resolver/windows_drives.h"

int wmain(int argc, wchar_t** argv) {
  using namespace quillane;
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);  // "\n" as written: the same text on every platform

  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(windows::utf8FromWide(argv[i]));
  }
  const RealFileSystem fileSystem;
  const FileURL localAppData = windows::localAppDataFolder().value_or(
      fileSystem.homeDirectoryForCurrentUser().appendingPathComponent("AppData/Local", true));
  const windows::SystemDriveReader system;
  const std::unique_ptr<DriveLayout> layout =
      makeWindowsDriveLayout(fileSystem, localAppData, system);
  std::vector<doctor::VolumeInfo> volumes;
  const std::vector<std::string> letters = system.driveLetters();
  const std::vector<std::optional<std::string>> labels = system.volumeLabels(letters);
  for (size_t i = 0; i < letters.size(); ++i) {
    volumes.push_back({letters[i], i < labels.size() && labels[i] ? *labels[i] : "(no answer)"});
  }
  const doctor::DoctorPlatform platform{fileSystem, layout.get(), std::move(volumes)};
  return doctor::doctorMain(arguments, platform, stdout, stderr);
}
