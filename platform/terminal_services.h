// The terminal backend: every action becomes one line on an output stream, flushed at once.
//
//   open<TAB>/abs/path/of/folder
//   reveal<TAB>/abs/path/of/item
//   alert<TAB>Title<TAB>Text
//
// Within a field "\" is written "\\", a tab "\t", a line feed "\n", every other C0 control
// character and DEL "\xHH" (two lower-case hex digits), and each C1 control character (U+0080 to
// U+009F, encoded C2 80 to C2 9F) as its two bytes "\xc2\xHH", so that each action is exactly one
// line whatever the names hold, and no name can drive the terminal (move the cursor, retitle or
// clear it). Each byte that is not part of a well-formed UTF-8 sequence (a name on a Linux disk
// may hold any bytes) is written "\xHH" too, so that every line is well-formed UTF-8 and a reader
// that undoes the escapes gets each name's bytes back. Everything else, UTF-8 and its bidi
// controls included, is written as it is. An alert's OK counts as pressed at once.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop_services.h"

namespace quillane {

// `field` escaped as above, for one tab-separated field of a line: the one escaping of every line
// that Quillane or quillane-doctor prints. Pure; any thread.
std::string escapedTerminalField(std::string_view field);

// Backends that write to `out` (standard output in the product). `out` must outlive them.
std::unique_ptr<Workspace> makeTerminalWorkspace(std::FILE* out);
std::unique_ptr<AlertPresenter> makeTerminalAlertPresenter(std::FILE* out);

}  // namespace quillane
