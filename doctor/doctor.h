// quillane-doctor: what Quillane sees on this machine, as plain text, for a user who meets a
// wrong answer and for a bug report. It only reads, as Quillane does: folder listings, existence
// tests, and the databases through the read-only file layer. The text and its options are in
// packaging/linux/quillane-doctor.1.
//
//   quillane-doctor [--show-names] [LINK-OR-ID...]
//
// The shells' entries (main_posix.cpp, main_windows.cpp) build the platform's services and call
// doctorMain; everything else here is the same on every platform.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "doctor/roots_report.h"
#include "platform/file_system.h"
#include "resolver/drive_layout.h"

namespace quillane::doctor {

struct DoctorOptions {
  bool showNames = false;
  bool help = false;
  std::vector<std::string> links;  // tessaline: links or bare identifiers, in order
};

// The options of `arguments` (the program's name left out). Nothing, with `error` set, for an
// argument that begins with "-" and is no option; "--" ends the options.
std::optional<DoctorOptions> parseDoctorArguments(const std::vector<std::string>& arguments,
                                                  std::string& error);

// What a shell hands the doctor. `fm` and `layout` are the ones Quillane's resolver is given on
// that platform (no layout: the Mac's, below the home folder).
struct DoctorPlatform {
  const FileSystem& fm;
  const DriveLayout* layout = nullptr;
  // Every volume with a letter (Windows), or nothing where the mounts are not volumes.
  std::optional<std::vector<VolumeInfo>> volumes;
};

// The whole report.
std::string doctorReport(const DoctorPlatform& platform, const DoctorOptions& options);

// Parses `arguments`, writes the report (or the usage) to `out` and a bad argument's message to
// `err`. Gives the exit status: 0, or 2 for a bad argument.
int doctorMain(const std::vector<std::string>& arguments, const DoctorPlatform& platform,
               std::FILE* out, std::FILE* err);

}  // namespace quillane::doctor
