// The text of a Windows alert (MessageBoxW): the alert's title, an empty line and its informative
// text, as the box draws them.
//
// - Names (Drive titles) come through shownPieces (platform/alert_name_display.h), defanged as in
//   every shell. The isolates that shownName puts around a name (U+2068, U+2069) are drawn as
//   boxes by the message box of Wine, so here each name stands between marks that GDI has always
//   drawn as nothing: LEFT-TO-RIGHT MARK, an embedding in the name's own direction (LEFT-TO-RIGHT
//   EMBEDDING, or RIGHT-TO-LEFT EMBEDDING when its first strong letter is Hebrew or Arabic
//   script), the name, POP DIRECTIONAL FORMATTING and LEFT-TO-RIGHT MARK. The name holds no
//   directional character of its own (shownName removed them), so the embedding ends where it
//   should, and the marks outside keep the wording's spaces and slashes in the wording's order.
// - The application's own wording is typeset as in every shell (platform/french_spacing.h): only
//   the box's text changes; names are left as they are.
//
// Pure functions; any thread.
#pragma once

#include <string>

#include "platform/desktop_services.h"
#include "platform/french_spacing.h"

namespace quillane::windows {

// `name` as shownName gives it (between U+2068 and U+2069), between the marks above instead.
std::string markedName(const std::string& shownName);

// The whole message: typesetWording(title), "\n\n", and the text's pieces from shownPieces, the
// wording typeset and each name marked; UTF-16.
std::wstring messageBoxText(const std::string& title, const AlertText& text);

}  // namespace quillane::windows
