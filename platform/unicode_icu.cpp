// Canonical composition through ICU's Normalizer2 (unicode_nfc.h). ICU's common library carries
// the NFC tables in its code, so a static link of it needs no data file.

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

#include <cstdint>

#include "platform/unicode_nfc.h"

namespace quillane {

std::optional<std::string> composeWellFormedUTF8(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || normalizer == nullptr) {
    return std::nullopt;
  }
  const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
  // The quick check answers for most names without building a copy through the normaliser.
  if (normalizer->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) {
    return std::string(text);
  }
  std::string composed;
  icu::StringByteSink<std::string> sink(&composed, static_cast<int32_t>(text.size()));
  status = U_ZERO_ERROR;
  normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  return composed;
}

}  // namespace quillane
