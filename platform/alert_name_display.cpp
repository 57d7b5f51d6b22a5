#include "platform/alert_name_display.h"

#include <vector>

namespace quillane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEllipsis = 0x2026;
constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

// The scalar values of `bytes`, each ill-formed sequence (overlong, surrogate, past U+10FFFF,
// cut short) counting as one U+FFFD per byte that cannot start a sequence.
std::vector<char32_t> decoded(std::string_view bytes) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      length = 1;
      value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
      least = 0x10000;
    }
    bool wellFormed = length > 0 && i + length <= bytes.size();
    for (size_t k = 1; wellFormed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      wellFormed = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    wellFormed =
        wellFormed && value >= least && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    if (wellFormed) {
      out.push_back(value);
      i += length;
    } else {
      out.push_back(kReplacement);
      ++i;
    }
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool isBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// What stands in the alert for `c`: itself, or a visible mark for what would otherwise act
// instead of showing (break a line, ring, move the cursor).
char32_t visible(char32_t c) {
  if (c < 0x20) {
    return 0x2400 + c;  // SYMBOL FOR NULL .. SYMBOL FOR UNIT SEPARATOR
  }
  if (c == 0x7F) {
    return 0x2421;  // SYMBOL FOR DELETE
  }
  if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
    return kReplacement;
  }
  return c;
}

}  // namespace

std::string shownName(std::string_view name, size_t maxCharacters) {
  std::vector<char32_t> kept;
  for (const char32_t c : decoded(name)) {
    if (!isBidiControl(c)) {
      kept.push_back(visible(c));
    }
  }
  if (kept.size() > maxCharacters) {
    kept.resize(maxCharacters > 0 ? maxCharacters - 1 : 0);
    kept.push_back(kEllipsis);
  }
  std::string out;
  out.reserve(kept.size() + 8);
  appendUtf8(out, kFirstStrongIsolate);
  for (const char32_t c : kept) {
    appendUtf8(out, c);
  }
  appendUtf8(out, kPopDirectionalIsolate);
  return out;
}

std::string shownText(const AlertText& text) {
  std::string out;
  for (const AlertText::Piece& piece : text.pieces) {
    out.append(piece.isName ? shownName(piece.text) : piece.text);
  }
  return out;
}

}  // namespace quillane
