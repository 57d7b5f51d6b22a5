#include "platform/unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/unicode_nfc.h"
#include "platform/utf8.h"

namespace quillane {

namespace {

// Every scalar value below U+0300 has combining class 0, passes the NFC quick check, and composes
// with no other such value: text made of them only is already in NFC. In well-formed UTF-8 they
// are exactly the sequences whose lead byte is below 0xCC, the lead byte of U+0300.
constexpr unsigned char kFirstLeadOfCombiningMarks = 0xCC;

struct UTF8Scan {
  bool wellFormed = true;
  unsigned char highestLead = 0;  // of the well-formed multi-byte sequences; 0 for ASCII
};

// One pass over `text`: whether it is well-formed, and its highest lead byte up to the first
// ill-formed sequence.
UTF8Scan scanUTF8(std::string_view text) {
  UTF8Scan scan;
  for (size_t i = 0; i < text.size();) {
    // Names and paths are mostly ASCII: pass over it eight bytes at a time.
    std::uint64_t eight = 0;
    if (i + sizeof eight <= text.size()) {
      std::memcpy(&eight, text.data() + i, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        i += sizeof eight;
        continue;
      }
    }
    size_t subpart = 0;
    const size_t length = wellFormedSequenceLength(text, i, &subpart);
    if (length == 0) {
      scan.wellFormed = false;
      return scan;
    }
    if (length > 1) {
      scan.highestLead = std::max(scan.highestLead, static_cast<unsigned char>(text[i]));
    }
    i += length;
  }
  return scan;
}

}  // namespace

bool isWellFormedUTF8(std::string_view text) {
  return scanUTF8(text).wellFormed;
}

std::string canonicalComposition(std::string_view text) {
  const UTF8Scan scan = scanUTF8(text);
  if (!scan.wellFormed || scan.highestLead < kFirstLeadOfCombiningMarks) {
    return std::string(text);  // ill-formed, or ASCII and precomposed Latin only
  }
  std::optional<std::string> composed = composeWellFormedUTF8(text);
  return composed ? *std::move(composed) : std::string(text);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  return a == b || canonicalComposition(a) == canonicalComposition(b);
}

std::string pathOrderKey(std::string_view path) {
  return canonicalComposition(path);
}

bool pathOrderLess(std::string_view a, std::string_view b) {
  return pathOrderKey(a) < pathOrderKey(b);
}

}  // namespace quillane
