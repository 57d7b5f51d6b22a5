// What the Win32 RealFileSystem (file_system_windows.cpp) and its walk by held folders
// (folder_walk_windows.cpp) share: the lookups that keep a path to exactly the entry it spells.
// Each takes an extended path ("\\?\G:\…", exact_paths_windows.h) with a name below its root.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/win32_handles.h"

namespace quillane::windows {

// A handle on `path` for reading its attributes, links and junctions followed; a folder opens too
// (FILE_FLAG_BACKUP_SEMANTICS). Shared with every other opener, so that nothing Drive does waits
// for it. Empty when nothing can be opened there.
Handle openForAttributes(const std::wstring& path);

// The entry of the folder of `path` named exactly `name` (its last component), as that folder
// lists it: links and junctions not followed. The lookup of `path` itself gives the entry that
// Windows matched without regard to case or through a short 8.3 alias; only when that one is
// spelt otherwise is the folder read through, for an entry spelt exactly so (a folder that keeps
// case apart). Nothing when the folder has no such entry or cannot be read.
std::optional<WIN32_FIND_DATAW> exactEntry(const std::wstring& path, std::wstring_view name);

// The kind of what `path` names once links and junctions are followed, from a handle on it.
FileKind kindThroughHandle(const std::wstring& path);

// Whether the core path `path` is a drive root ("G:") or a share root ("//server/share"), which
// has no name of its own to check.
bool isRootPath(std::string_view path);

}  // namespace quillane::windows
