#include "platform/unicode.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/unicode_nfc.h"

namespace quillane {

namespace {

// Length of the well-formed sequence that starts at text[i], or 0 when it is ill-formed. On 0,
// `*maximalSubpart` is the length of the maximal ill-formed subpart to replace (at least 1).
size_t wellFormedSequenceLength(std::string_view text, size_t i, size_t* maximalSubpart) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  *maximalSubpart = 1;
  if (lead < 0x80) {
    return 1;
  }
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;  // no overlong forms
    if (lead == 0xED)
      high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;  // no overlong forms
    if (lead == 0xF4)
      high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) {
      return 0;
    }
    const uint8_t next = byte(i + k);
    const uint8_t min = k == 1 ? low : 0x80;
    const uint8_t max = k == 1 ? high : 0xBF;
    if (next < min || next > max) {
      return 0;
    }
    *maximalSubpart = k + 1;
  }
  return length;
}

// The highest byte of `text`, 0 for empty text. One reduction with no early exit, which the
// compiler turns into vector code: names are short, and most are ASCII or Latin.
unsigned char highestByte(std::string_view text) {
  unsigned char highest = 0;
  for (const char c : text) {
    highest = std::max(highest, static_cast<unsigned char>(c));
  }
  return highest;
}

// Every scalar value below U+0300 has combining class 0, passes the NFC quick check, and composes
// with no other such value: text made of them only is already in NFC. In well-formed UTF-8 they
// are exactly the sequences whose lead byte is below 0xCC, the lead byte of U+0300.
constexpr unsigned char kFirstLeadOfCombiningMarks = 0xCC;

}  // namespace

bool isWellFormedUTF8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t subpart = 0;
    const size_t length = wellFormedSequenceLength(text, i, &subpart);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string replacingIllFormedUTF8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t subpart = 0;
    const size_t length = wellFormedSequenceLength(text, i, &subpart);
    if (length == 0) {
      result.append("\xEF\xBF\xBD");
      i += subpart;
    } else {
      result.append(text.substr(i, length));
      i += length;
    }
  }
  return result;
}

std::string canonicalComposition(std::string_view text) {
  const unsigned char highest = highestByte(text);
  if (highest < 0x80) {
    return std::string(text);  // ASCII: well-formed, and below U+0300
  }
  if (!isWellFormedUTF8(text) || highest < kFirstLeadOfCombiningMarks) {
    return std::string(text);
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
