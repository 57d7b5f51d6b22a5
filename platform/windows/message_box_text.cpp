#include "platform/windows/message_box_text.h"

#include <string_view>

#include "platform/alert_name_display.h"
#include "platform/wide_strings.h"

namespace quillane::windows {

namespace {

constexpr std::string_view kIsolateStart = "\u2068";
constexpr std::string_view kIsolateEnd = "\u2069";
constexpr char kLeftToRightMark[] = "\u200E";
constexpr char kLeftToRightEmbedding[] = "\u202A";
constexpr char kRightToLeftEmbedding[] = "\u202B";
constexpr char kPopDirectionalFormatting[] = "\u202C";

// The next code point of well-formed UTF-8 `text` at `at`, which it moves past.
char32_t nextCodePoint(std::string_view text, size_t& at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  char32_t c = length == 1 ? byte : byte & (0x7F >> length);
  for (int i = 1; i < length && at + i < text.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  at += length;
  return c;
}

bool isRightToLeftLetter(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF);
}

bool isLeftToRightLetter(char32_t c) {
  // Latin, Greek, Cyrillic and the other scripts that the name may hold, roughly: any letter
  // outside the right-to-left blocks that is not ASCII punctuation, a digit or a space.
  if (c < 0x80) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  return !isRightToLeftLetter(c) && c >= 0x00C0 && !(c >= 0x2000 && c <= 0x2BFF) &&
         !(c >= 0x3000 && c <= 0x303F);
}

// Whether the first strong letter of `name` is of a right-to-left script.
bool startsRightToLeft(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    const char32_t c = nextCodePoint(name, at);
    if (isRightToLeftLetter(c)) {
      return true;
    }
    if (isLeftToRightLetter(c)) {
      return false;
    }
  }
  return false;
}

}  // namespace

std::string markedName(const std::string& shownName) {
  std::string_view name(shownName);
  if (name.starts_with(kIsolateStart)) {
    name.remove_prefix(kIsolateStart.size());
  }
  if (name.ends_with(kIsolateEnd)) {
    name.remove_suffix(kIsolateEnd.size());
  }
  std::string marked = kLeftToRightMark;
  marked += startsRightToLeft(name) ? kRightToLeftEmbedding : kLeftToRightEmbedding;
  marked += name;
  marked += kPopDirectionalFormatting;
  marked += kLeftToRightMark;
  return marked;
}

std::wstring messageBoxText(const std::string& title, const AlertText& text) {
  std::string message = typesetWording(title) + "\n\n";
  for (const AlertText::Piece& piece : shownPieces(text).pieces) {
    message += piece.isName ? markedName(piece.text) : typesetWording(piece.text);
  }
  return wideFromUTF8(message);
}

}  // namespace quillane::windows
