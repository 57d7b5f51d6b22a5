// Paths that name exactly the entries they spell, for the file-system calls on Win32.
//
// Win32 rewrites a path before it looks it up: "\" and "/" both separate components, "." and ".."
// step, a trailing dot or space of a component is dropped, a device name ("NUL", "COM1.txt")
// names the device in any folder, and names are compared without regard to case. A core path
// whose components come from Drive titles must not be rewritten so: a title `..\Finance` would
// reach another folder, `Budget.` its sibling `Budget`. So a component below the root is taken
// only when Windows would keep it as written (windowsKeepsName), the path is handed over in the
// extended form ("\\?\G:\…", which Win32 passes to the file system untouched), and the caller
// checks the letter case of the entry itself (RealFileSystem does).
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillane::windows {

// Whether a Windows volume can hold an entry named exactly `name` (UTF-8) as Win32 programs
// write it: not empty, not "." or "..", no character that Windows forbids in names (< > : " / |
// ? * and the backslash, U+0000 to U+001F), no trailing dot or space, and not a device name (CON,
// PRN, AUX, NUL, COM0-9, LPT0-9, their superscript forms, CONIN$, CONOUT$), with or without an
// extension, in any case.
bool windowsKeepsName(std::string_view name);

// The extended UTF-16 form of a core path: "\\?\G:\a\b" for "G:/a/b", "\\?\G:\" for "G:",
// "\\?\UNC\server\share\a" for "//server/share/a". Nothing when a component below the root fails
// windowsKeepsName, or the path has no drive or share root (nothing on a Windows volume is named
// by it).
std::optional<std::wstring> exactWindowsPath(std::string_view path);

}  // namespace quillane::windows
