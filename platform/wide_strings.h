// The edge between the core's text (UTF-8, "/" between path components) and Win32's (UTF-16,
// "\" between components). Everything inside Quillane is UTF-8; only the calls into Windows see
// UTF-16, converted here.
//
// A path inside the core is a drive root and its components: "G:" for the root of G: (a FileURL
// drops the trailing separator), "G:/My Drive/Projets" below it. Win32 takes "/" in most calls,
// but Explorer and the shell's parsing want "\", and "G:" alone means the current folder on G:,
// not its root: windowsPath gives "G:\" for it.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace quillane::windows {

// UTF-16 of well-formed UTF-8. An ill-formed sequence becomes U+FFFD (such a name cannot be on a
// Windows volume, whose names are UTF-16, so a lookup of it finds nothing, as it should).
std::wstring wideFromUTF8(std::string_view text);

// UTF-8 of UTF-16. A lone surrogate (NTFS allows them in names) becomes U+FFFD.
std::string utf8FromWide(std::wstring_view text);

// A core path as Win32 takes it: UTF-16, every "/" a "\", a bare drive ("G:") as its root ("G:\").
std::wstring windowsPath(std::string_view path);

// A Win32 path as the core keeps it: UTF-8, every "\" a "/", the "\\?\" prefix of an extended
// path dropped ("\\?\UNC\server\share" becomes "//server/share"), no trailing separator but on a
// bare root.
std::string corePath(std::wstring_view path);

}  // namespace quillane::windows
