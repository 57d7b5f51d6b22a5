// The terminal backend: every action becomes one line on an output stream, flushed at once.
//
//   open<TAB>/abs/path/of/folder
//   reveal<TAB>/abs/path/of/item
//   alert<TAB>Title<TAB>Text
//
// Within a field "\" is written "\\", a tab "\t" and a line feed "\n", so that each action is
// exactly one line whatever the names hold. An alert's OK counts as pressed at once.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace quillane {

// Backends that write to `out` (standard output in the product). `out` must outlive them.
std::unique_ptr<Workspace> makeTerminalWorkspace(std::FILE* out);
std::unique_ptr<AlertPresenter> makeTerminalAlertPresenter(std::FILE* out);

}  // namespace quillane
