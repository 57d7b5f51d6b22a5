// Every entry of one folder, hidden ones too: what the doctor shows of a drive's top level. The
// file-system seam (platform/file_system.h) leaves hidden entries out, as the resolver must; the
// report shows them, since Drive for desktop keeps folders of its own there.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillane::doctor {

enum class EntryKind { folder, file, link, other };

struct FolderEntry {
  std::string name;                   // UTF-8
  EntryKind kind = EntryKind::other;  // a symbolic link is a link, not what it points to
  bool hidden = false;                // the name begins with "."
};

// The entries of the folder at `path` (the core's form: UTF-8, "/" between components, "G:" for
// a drive root), in path order of their names; nothing when it cannot be listed. Reads only.
std::optional<std::vector<FolderEntry>> folderEntries(const std::string& path);

const char* kindName(EntryKind kind);

}  // namespace quillane::doctor
