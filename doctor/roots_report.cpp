#include "doctor/roots_report.h"

#include <optional>

#include "doctor/folder_entries.h"

namespace quillane::doctor {

namespace {

// The entries of `folder`, each name in the clear or masked.
void reportEntries(Report& report, const NameMask& mask, const std::string& folder,
                   bool namesInClear) {
  const std::optional<std::vector<FolderEntry>> entries = folderEntries(folder);
  if (!entries) {
    report.field("entries", "cannot be listed", 1);
    return;
  }
  report.field("entries", std::to_string(entries->size()), 1);
  for (size_t i = 0; i < entries->size() && i < kMaxEntriesShown; ++i) {
    const FolderEntry& entry = (*entries)[i];
    std::string text = namesInClear ? NameMask::clear(entry.name) : mask.name(entry.name);
    text += std::string(" ") + kindName(entry.kind);
    if (entry.hidden) {
      text += ", hidden";
    }
    report.line(text, 2);
  }
  if (entries->size() > kMaxEntriesShown) {
    report.line("and " + std::to_string(entries->size() - kMaxEntriesShown) + " more", 2);
  }
}

}  // namespace

void reportMounts(Report& report, const NameMask& mask, const DriveResolver& resolver,
                  const std::vector<FileURL>& mounts) {
  report.section("mounts");
  report.field("mounts", std::to_string(mounts.size()));
  for (const FileURL& mount : mounts) {
    report.field("mount", mask.location(mount.path()));
    const std::optional<FileURL> myDrive = resolver.myDrive(mount);
    report.field("My Drive folder",
                 myDrive ? NameMask::clear(myDrive->lastPathComponent()) : "none", 1);
    reportEntries(report, mask, mount.path(), true);
  }
}

void reportMirroredRoots(Report& report, const NameMask& mask,
                         const std::vector<std::string>& rootFolders,
                         const std::vector<FileURL>& myDrives) {
  report.section("mirrored roots");
  report.field("mirrored roots", std::to_string(rootFolders.size()));
  for (const std::string& folder : rootFolders) {
    report.field("mirrored root", mask.location(folder));
    reportEntries(report, mask, folder, false);
  }
  report.field("My Drive folders among them, for Quillane", std::to_string(myDrives.size()));
  for (const FileURL& folder : myDrives) {
    report.line(mask.location(folder.path()), 1);
  }
}

void reportVolumes(Report& report, const std::vector<VolumeInfo>& volumes) {
  report.section("volumes");
  report.field("volumes", std::to_string(volumes.size()));
  for (const VolumeInfo& volume : volumes) {
    report.field("volume", printable(volume.root) + " label " + printable(volume.label));
  }
}

}  // namespace quillane::doctor
