// The one service of unicode.cpp that comes from the system: canonical composition (NFC) of
// well-formed UTF-8. One file per provider implements it, chosen by platform/CMakeLists.txt:
// unicode_icu.cpp (ICU) on Linux, unicode_apple.cpp (CoreFoundation) on macOS,
// unicode_windows.cpp (NormalizeString, through UTF-16) on Windows. Not part of the public
// interface; callers use canonicalComposition (unicode.h), which passes only well-formed text and
// handles ASCII itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillane {

// The NFC form of `text`, which must be well-formed UTF-8. Text already in NFC comes back equal.
// Nothing when the provider cannot be reached or fails; the caller then keeps `text` as it is.
std::optional<std::string> composeWellFormedUTF8(std::string_view text);

}  // namespace quillane
