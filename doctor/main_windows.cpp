// quillane-doctor's entry on Windows: a console program. The accounts and mounts are those that
// quillane.exe reads (platform/windows/drive_letters.h), and every volume with a letter is listed
// with its label, since the mounts are told by their label. The arguments come as UTF-16 and are
// passed on as UTF-8; the report is written as UTF-8, with the console told so.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "doctor/doctor.h"
#include "platform/file_system.h"
#include "platform/windows/drive_letters.h"
#include "platform/wide_strings.h"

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
  const std::unique_ptr<DriveLayout> layout =
      windows::makeWindowsDriveLayout(fileSystem, localAppData);
  std::vector<doctor::VolumeInfo> volumes;
  for (const windows::Volume& volume : windows::systemVolumes()) {
    volumes.push_back({volume.root, windows::utf8FromWide(volume.label)});
  }
  const doctor::DoctorPlatform platform{fileSystem, layout.get(), std::move(volumes)};
  return doctor::doctorMain(arguments, platform, stdout, stderr);
}
