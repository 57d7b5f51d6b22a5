#include "platform/utf8.h"

#include <cstdint>

namespace quillane {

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

std::u32string decodedUTF8(std::string_view text) {
  std::u32string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t subpart = 0;
    const size_t length = wellFormedSequenceLength(text, i, &subpart);
    if (length == 0) {
      decoded.push_back(U'\uFFFD');
      i += subpart;
      continue;
    }
    const auto lead = static_cast<uint8_t>(text[i]);
    // The lead's value bits: all 7 of a single byte, then 5, 4 or 3.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      value = (value << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    }
    decoded.push_back(value);
    i += length;
  }
  return decoded;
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

}  // namespace quillane
