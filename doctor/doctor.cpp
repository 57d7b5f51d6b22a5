#include "doctor/doctor.h"

#include "doctor/database_report.h"
#include "doctor/link_report.h"
#include "doctor/masking.h"
#include "doctor/report.h"
#include "resolver/drive_resolver.h"

#ifndef QUILLANE_VERSION
#define QUILLANE_VERSION "0"
#endif

namespace quillane::doctor {

namespace {

constexpr char kUsage[] =
    "usage: quillane-doctor [--show-names] [LINK-OR-ID...]\n"
    "Prints what Quillane sees: the Google Drive for desktop accounts, their databases, the\n"
    "drive mounts and mirrored roots, and for each tessaline: link or item identifier given, how\n"
    "Quillane resolves it. Reads only. The names of your items are masked (their length and a\n"
    "short hash) unless --show-names is given.\n";

constexpr char kDriveFsFolder[] = "Library/Application Support/Google/DriveFS";
constexpr char kDatabaseName[] = "metadata_sqlite_db";
constexpr char kRootPreferencesName[] = "root_preference_sqlite.db";

}  // namespace

std::optional<DoctorOptions> parseDoctorArguments(const std::vector<std::string>& arguments,
                                                  std::string& error) {
  DoctorOptions options;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded || !argument.starts_with('-')) {
      options.links.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--show-names") {
      options.showNames = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else {
      error = "quillane-doctor: unknown option " + printable(argument) + "\n";
      return std::nullopt;
    }
  }
  return options;
}

std::string doctorReport(const DoctorPlatform& platform, const DoctorOptions& options) {
  const DriveResolver resolver(platform.fm, platform.layout);
  const FileURL home = platform.fm.homeDirectoryForCurrentUser();
  NameMask mask(options.showNames, home.path());
  const std::vector<FileURL> mounts = resolver.driveMounts();
  for (const FileURL& mount : mounts) {
    mask.showEntriesOf(mount.path());
  }

  Report report;
  report.section(std::string("quillane-doctor ") + QUILLANE_VERSION);
  report.field("names", options.showNames ? "shown" : "masked (--show-names shows them)");
  report.field("home", mask.location(home.path()));

  const FileURL driveFs = platform.layout != nullptr
                              ? platform.layout->accountsFolder()
                              : home.appendingPathComponent(kDriveFsFolder, true);
  report.section("accounts");
  report.field("account folders in", mask.location(driveFs.path()));
  const std::vector<FileURL> accounts = resolver.subdirectories(driveFs);
  report.field("accounts", std::to_string(accounts.size()));
  std::vector<std::string> databases;
  std::vector<std::string> rootPreferences;
  const auto noteRootPreferences = [&](const FileURL& folder) {
    const FileURL preferences = folder.appendingPathComponent(kRootPreferencesName);
    if (platform.fm.kindOf(preferences.path()) == FileKind::regularFile) {
      rootPreferences.push_back(preferences.path());
    }
  };
  noteRootPreferences(driveFs);
  for (const FileURL& account : accounts) {
    report.field("account", mask.location(account.path()));
    const FileURL database = account.appendingPathComponent(kDatabaseName);
    const FileKind kind = platform.fm.kindOf(database.path());
    report.field(kDatabaseName,
                 kind == FileKind::regularFile ? "yes"
                 : kind == FileKind::missing   ? "no"
                                               : "not a regular file (passed over)",
                 1);
    if (kind == FileKind::regularFile) {
      databases.push_back(database.path());
    }
    noteRootPreferences(account);
  }
  report.field(kRootPreferencesName, std::to_string(rootPreferences.size()));

  for (const std::string& database : databases) {
    reportMetadataDatabase(report, mask, platform.fm, database);
  }
  std::vector<std::string> rootFolders;
  for (const std::string& preferences : rootPreferences) {
    reportRootPreferences(report, mask, platform.fm, preferences, rootFolders);
  }
  reportMounts(report, mask, resolver, mounts);
  reportMirroredRoots(report, mask, rootFolders, resolver.mirroredMyDrives());
  if (platform.volumes) {
    reportVolumes(report, *platform.volumes);
  }
  for (const std::string& link : options.links) {
    reportLink(report, mask, resolver, platform.fm, link);
  }
  return report.text();
}

int doctorMain(const std::vector<std::string>& arguments, const DoctorPlatform& platform,
               std::FILE* out, std::FILE* err) {
  std::string error;
  const std::optional<DoctorOptions> options = parseDoctorArguments(arguments, error);
  if (!options) {
    std::fwrite(error.data(), 1, error.size(), err);
    std::fwrite(kUsage, 1, sizeof kUsage - 1, err);
    return 2;
  }
  if (options->help) {
    std::fwrite(kUsage, 1, sizeof kUsage - 1, out);
    return 0;
  }
  const std::string text = doctorReport(platform, *options);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  return 0;
}

}  // namespace quillane::doctor
