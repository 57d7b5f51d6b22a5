#include "platform/alert_name_display.h"

#include <cstddef>
#include <vector>

#include "platform/utf8.h"

namespace quillane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEllipsis = 0x2026;
constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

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

constexpr char32_t kOpenBox = 0x2423;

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

// Whether `c` is blank or draws nothing at all, as a run of blanks takes it in.
bool isBlankOrInvisible(char32_t c) {
  return isShownBlank(c) || isDefaultIgnorable(c);
}

// `characters` with each run of blanks made one space, or one open box at either end. A run is
// made of blanks and the invisible characters among them (isDefaultIgnorable), and holds at least
// one blank: an invisible character between two blanks does not keep them apart, while one
// between letters (a joiner) stays. A name of invisible characters alone is one open box, so that
// it shows.
std::vector<char32_t> blanksCollapsed(const std::vector<char32_t>& characters) {
  std::vector<char32_t> out;
  out.reserve(characters.size());
  bool visible = false;
  for (size_t i = 0; i < characters.size();) {
    if (!isBlankOrInvisible(characters[i])) {
      visible = true;
      out.push_back(characters[i++]);
      continue;
    }
    const size_t start = i;
    bool blank = false;
    while (i < characters.size() && isBlankOrInvisible(characters[i])) {
      blank = blank || isShownBlank(characters[i]);
      ++i;
    }
    if (!blank) {
      out.insert(out.end(), characters.begin() + static_cast<std::ptrdiff_t>(start),
                 characters.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    visible = true;
    const bool atEnd = start == 0 || i == characters.size();
    out.push_back(atEnd ? kOpenBox : U' ');
  }
  if (!visible) {
    return {kOpenBox};
  }
  return out;
}

// How many characters `text` holds, counted as the alert counts them: its scalar values, each
// maximal ill-formed subpart of a wording piece (which is shown as it stands) counting as one.
size_t characterCount(std::string_view text) {
  return decodedUTF8(text).size();
}

}  // namespace

bool isShownBlank(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0x2800 || c == 0x115F || c == 0x1160 || c == 0x3164 ||
         c == 0xFFA0;
}

bool isDefaultIgnorable(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 ||
         c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

std::string shownName(std::string_view name, size_t maxCharacters) {
  std::vector<char32_t> visibleOnes;
  for (const char32_t c : decodedUTF8(name)) {
    if (!isBidiControl(c)) {
      visibleOnes.push_back(visible(c));
    }
  }
  std::vector<char32_t> kept = blanksCollapsed(visibleOnes);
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

AlertText shownPieces(const AlertText& text, size_t maxCharacters) {
  AlertText shown;
  shown.kind = text.kind;
  std::vector<size_t> lengths;
  std::vector<size_t> names;  // the indices of the name pieces
  size_t total = 0;
  for (const AlertText::Piece& piece : text.pieces) {
    if (piece.isName) {
      names.push_back(shown.pieces.size());
      shown.appendName(shownName(piece.text));
    } else {
      shown.appendWording(piece.text);
    }
    lengths.push_back(characterCount(shown.pieces.back().text));
    total += lengths.back();
  }
  if (total <= maxCharacters || names.size() <= 2) {
    return shown;
  }
  // The pieces from names[left] to names[right], both included, go for "…".
  const auto lengthBetween = [&](size_t from, size_t to) {
    size_t sum = 0;
    for (size_t i = from; i < to; ++i) {
      sum += lengths[i];
    }
    return sum;
  };
  size_t left = 1;
  size_t right = names.size() - 2;
  const auto keptLength = [&](size_t l, size_t r) {
    return total - lengthBetween(names[l], names[r] + 1) + 1;
  };
  for (bool grown = true; grown && left < right;) {
    grown = false;
    if (left < right && keptLength(left + 1, right) <= maxCharacters) {
      ++left;
      grown = true;
    }
    if (left < right && keptLength(left, right - 1) <= maxCharacters) {
      --right;
      grown = true;
    }
  }
  AlertText bounded;
  bounded.kind = text.kind;
  bounded.pieces.assign(shown.pieces.begin(), shown.pieces.begin() + names[left]);
  bounded.appendWording("\u2026");
  bounded.pieces.insert(bounded.pieces.end(), shown.pieces.begin() + names[right] + 1,
                        shown.pieces.end());
  return bounded;
}

std::string shownText(const AlertText& text) {
  return shownPieces(text).plain();
}

}  // namespace quillane
