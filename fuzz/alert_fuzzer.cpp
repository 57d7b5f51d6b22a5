// Fuzz target for what the desktop alert makes of untrusted bytes: the message its helper reads
// on standard input, and each Drive title it shows.
//
// The first byte chooses the most characters a name may show (1 to 256); the rest is both an
// alert message and a name. It checks, with a UTF-8 reader written here from the encoding's rules
// and sharing no code with the alert:
//   - a message that decodes encodes again to one that decodes to the same message;
//   - a shown name is well-formed UTF-8 that starts with FIRST STRONG ISOLATE and ends with POP
//     DIRECTIONAL ISOLATE, holds between them no control character (C0, DEL, C1), no line or
//     paragraph separator and no bidirectional formatting character, and as many characters as the
//     name once its bidirectional formatting characters are left out (each maximal ill-formed
//     subpart counting as one, a run of blanks with the invisible characters among them as one, and
//     a name with nothing visible as one), or, when that is more than the chosen number, exactly
//     that number, the last "…"; and no blank at either end between them, nor two blanks in a row,
//     not even with invisible characters between, so that no run of blanks can push the words
//     after it onto a line or into a column of their own;
//   - the text of a message that decodes, as the alert shows it, keeps its kind, has every name
//     marked (between the isolates) and blank runs of none, keeps its first and last names, and
//     holds at most the whole-text bound of characters; or, when it holds more than two names
//     and that bound is exceeded, it is the same text with one run of names from the middle, and
//     the wording between them, replaced by one wording piece "…".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/alert_name_display.h"
#include "platform/linux/alert_message.h"

namespace {

using namespace quillane;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The scalar values of `bytes` when it is well-formed UTF-8 (shortest forms, no surrogates, at
// most U+10FFFF), else nothing.
std::optional<std::vector<char32_t>> wellFormed(std::string_view bytes) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const size_t length = b0 < 0x80           ? 1
                          : (b0 >> 5) == 0x6  ? 2
                          : (b0 >> 4) == 0xE  ? 3
                          : (b0 >> 3) == 0x1E ? 4
                                              : 0;
    if (length == 0 || i + length > bytes.size()) {
      return std::nullopt;
    }
    char32_t value = length == 1 ? b0 : b0 & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b >> 6) != 0x2) {
        return std::nullopt;
      }
      value = (value << 6) | (b & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return std::nullopt;
    }
    out.push_back(value);
    i += length;
  }
  return out;
}

// What starts at bytes[i]: a character, or a maximal ill-formed subpart (the longest start of the
// bytes there that continuation bytes would complete into one character, or else one byte), and
// its length.
struct Unit {
  std::optional<char32_t> character;  // nothing for an ill-formed subpart
  size_t length;
};

Unit unitAt(std::string_view bytes, size_t i) {
  for (size_t length = 4; length >= 1; --length) {
    if (i + length <= bytes.size()) {
      if (const auto one = wellFormed(bytes.substr(i, length)); one && one->size() == 1) {
        return {one->front(), length};
      }
    }
  }
  for (size_t length = 3; length >= 2; --length) {
    if (i + length > bytes.size()) {
      continue;
    }
    for (size_t whole = length + 1; whole <= 4; ++whole) {
      const std::string completed =
          std::string(bytes.substr(i, length)) + std::string(whole - length, '\x80');
      if (const auto one = wellFormed(completed); one && one->size() == 1) {
        return {std::nullopt, length};
      }
    }
  }
  return {std::nullopt, 1};
}

bool isDirectionControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Blank space of its own width, as the alert must not let a name pile up: the space separators,
// the braille blank and the Hangul fillers.
bool isBlank(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0x2800 || c == 0x115F || c == 0x1160 || c == 0x3164 ||
         c == 0xFFA0;
}

// Default-ignorable code points (Unicode's DerivedCoreProperties.txt): they draw nothing.
bool isInvisible(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
      {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x206F},   {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0000, 0xE0FFF},
  };
  for (const auto& [first, last] : kRanges) {
    if (c >= first && c <= last) {
      return true;
    }
  }
  return false;
}

// What a shown name holds between its isolates, when it is a well-formed shown name, not empty,
// that does not consist of invisible characters alone, whose blanks make no run and stand at
// neither end, not even with invisible characters alone between them or before the end; else
// nothing.
std::optional<std::vector<char32_t>> markedInside(const std::string& shown) {
  const std::optional<std::vector<char32_t>> all = wellFormed(shown);
  if (!all || all->size() < 3 || all->front() != 0x2068 || all->back() != 0x2069) {
    return std::nullopt;
  }
  std::vector<char32_t> inside(all->begin() + 1, all->end() - 1);
  bool visible = false;
  for (size_t i = 0; i < inside.size(); ++i) {
    visible = visible || !isInvisible(inside[i]) || isBlank(inside[i]);
    if (!isBlank(inside[i])) {
      continue;
    }
    // The nearest characters on either side that are not invisible.
    size_t before = i;
    while (before > 0 && isInvisible(inside[before - 1]) && !isBlank(inside[before - 1])) {
      --before;
    }
    size_t after = i + 1;
    while (after < inside.size() && isInvisible(inside[after]) && !isBlank(inside[after])) {
      ++after;
    }
    if (before == 0 || after == inside.size() || isBlank(inside[before - 1]) ||
        isBlank(inside[after])) {
      return std::nullopt;
    }
  }
  if (!visible) {
    return std::nullopt;
  }
  return inside;
}

// How many characters `text` counts for the whole-text bound, as the display counts them: its
// scalar values, each maximal ill-formed subpart counting as one (a wording piece, which is shown
// as it stands, may be ill-formed).
size_t characters(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += unitAt(text, i).length) {
    ++count;
  }
  return count;
}

// The checks of the whole text, for the text of a message that decoded.
void checkShownText(const AlertText& text) {
  const AlertText shown = shownPieces(text);
  require(shown.kind == text.kind);
  std::vector<size_t> names;
  size_t total = 0;
  for (const AlertText::Piece& piece : shown.pieces) {
    if (piece.isName) {
      require(markedInside(piece.text).has_value());
    }
    total += characters(piece.text);
  }
  for (size_t i = 0; i < text.pieces.size(); ++i) {
    if (text.pieces[i].isName) {
      names.push_back(i);
    }
  }
  const auto same = [&](size_t shownIndex, size_t textIndex) {
    const AlertText::Piece& piece = text.pieces[textIndex];
    return shown.pieces[shownIndex] ==
           AlertText::Piece{piece.isName, piece.isName ? shownName(piece.text) : piece.text};
  };
  bool whole = shown.pieces.size() == text.pieces.size();
  for (size_t i = 0; whole && i < text.pieces.size(); ++i) {
    whole = same(i, i);
  }
  if (whole) {
    // Nothing left out: each piece as it was, each name shown.
    require(total <= kShownTextMaxCharacters || names.size() <= 2);
    return;
  }
  // Names from the middle left out: the front and the back as they were, one "…" between, where
  // what went begins and ends with a name.
  require(names.size() > 2 && shown.pieces.size() <= text.pieces.size());
  const auto elidedAt = [&](size_t front) {
    const size_t back = shown.pieces.size() - front - 1;
    if (!(shown.pieces[front] == AlertText::Piece{false, "\u2026"}) || front <= names.front() ||
        back < text.pieces.size() - names.back()) {
      return false;
    }
    for (size_t i = 0; i < front; ++i) {
      if (!same(i, i)) {
        return false;
      }
    }
    for (size_t i = 0; i < back; ++i) {
      if (!same(shown.pieces.size() - 1 - i, text.pieces.size() - 1 - i)) {
        return false;
      }
    }
    return text.pieces[front].isName && text.pieces[text.pieces.size() - back - 1].isName;
  };
  bool elided = false;
  for (size_t front = 0; front < shown.pieces.size() && !elided; ++front) {
    elided = elidedAt(front);
  }
  require(elided);
  // Within the bound, unless only the first and the last names are left.
  size_t namesLeft = 0;
  for (const AlertText::Piece& piece : shown.pieces) {
    namesLeft += piece.isName ? 1 : 0;
  }
  require(total <= kShownTextMaxCharacters || namesLeft == 2);
}

bool actsRatherThanShows(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// How many characters `bytes` shows once its direction controls are left out and each run of
// blanks, with the invisible characters among them, is one; a name that shows nothing visible
// shows one open box. Each maximal ill-formed subpart counts as one, as a replacement character
// would.
size_t shownLength(std::string_view bytes) {
  // What stands in the name: 'b' a blank, 'i' an invisible character, 'v' anything else.
  std::string kinds;
  for (size_t i = 0; i < bytes.size();) {
    const Unit unit = unitAt(bytes, i);
    char kind = 'v';  // an ill-formed subpart
    if (unit.character) {
      const char32_t c = *unit.character;
      // A control shows as its picture, never as a blank.
      kind = isDirectionControl(c) ? '\0' : isBlank(c) ? 'b' : isInvisible(c) ? 'i' : 'v';
    }
    if (kind != '\0') {
      kinds.push_back(kind);
    }
    i += unit.length;
  }
  size_t count = 0;
  bool visible = false;
  for (size_t i = 0; i < kinds.size();) {
    if (kinds[i] == 'v') {
      visible = true;
      ++count;
      ++i;
      continue;
    }
    size_t end = i;
    bool blank = false;
    while (end < kinds.size() && kinds[end] != 'v') {
      blank = blank || kinds[end] == 'b';
      ++end;
    }
    visible = visible || blank;
    count += blank ? 1 : end - i;
    i = end;
  }
  return visible ? count : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const size_t cap = static_cast<size_t>(data[0]) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  if (const std::optional<AlertMessage> message = decodedAlertMessage(bytes)) {
    require(decodedAlertMessage(encodedAlertMessage(*message)) == message);
    checkShownText(message->text);
  }

  const std::optional<std::vector<char32_t>> shown = wellFormed(shownName(bytes, cap));
  require(shown && shown->size() >= 2);
  require(shown->front() == 0x2068 && shown->back() == 0x2069);
  const std::vector<char32_t> inside(shown->begin() + 1, shown->end() - 1);
  require(inside.size() <= cap);
  for (const char32_t c : inside) {
    require(!actsRatherThanShows(c) && !isDirectionControl(c));
  }
  require(markedInside(shownName(bytes, cap)).has_value());
  const size_t length = shownLength(bytes);
  if (length > cap) {
    require(inside.size() == cap && inside.back() == 0x2026);
  } else {
    require(inside.size() == length);
  }
  return 0;
}
