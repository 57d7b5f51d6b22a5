// The application's own French wording as an alert shows it: a space after « or before », ":",
// ";", "?" or "!" becomes a no-break space (U+00A0), as French typography keeps them, so that no
// guillemet or mark stands alone at the start or the end of a line. Only the wording is typeset;
// names (Drive titles) are left as they are. Every shell's dialog (the GTK alert program, the
// Windows message box) shows its wording through it.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

// `wording` (UTF-8) with the no-break spaces above; every other byte as it is.
std::string typesetWording(std::string_view wording);

}  // namespace quillane
