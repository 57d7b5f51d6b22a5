// Canonical composition through the system's own normaliser (unicode_nfc.h): NormalizeString
// with NormalizationC, which Windows has carried since Vista (normaliz.dll, forwarded to
// kernel32 from Windows 8 on).

#include <windows.h>
#include <winnls.h>

#include "platform/unicode_nfc.h"
#include "platform/wide_strings.h"

namespace quillane {

std::optional<std::string> composeWellFormedUTF8(std::string_view text) {
  const std::wstring wide = windows::wideFromUTF8(text);
  if (wide.empty()) {
    return text.empty() ? std::optional<std::string>(std::string()) : std::nullopt;
  }
  const int size = static_cast<int>(wide.size());
  if (IsNormalizedString(NormalizationC, wide.data(), size)) {
    return std::string(text);
  }
  // The first call estimates; composition may still need another try with the size it reports.
  int capacity = NormalizeString(NormalizationC, wide.data(), size, nullptr, 0);
  for (int attempt = 0; attempt < 4 && capacity > 0; ++attempt) {
    std::wstring composed(static_cast<size_t>(capacity), L'\0');
    const int length =
        NormalizeString(NormalizationC, wide.data(), size, composed.data(), capacity);
    if (length > 0) {
      composed.resize(static_cast<size_t>(length));
      return windows::utf8FromWide(composed);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      return std::nullopt;
    }
    capacity = -length;
  }
  return std::nullopt;
}

}  // namespace quillane
