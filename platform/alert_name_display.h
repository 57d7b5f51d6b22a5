// How the desktop alert shows a name that comes from elsewhere (a Drive title, chosen by whoever
// shares a folder), so that it cannot pass for the application's own words: a line feed cannot
// start a paragraph of its own, a run of spaces cannot push a sentence onto a line of its own, a
// right-to-left override cannot make "Rapport \u202efdp.exe" read as "Rapport exe.pdf", and titles
// of thousands of characters, or thousands of titles, cannot push the OK button off the screen.
// The alert also sets each name in a style of its own (platform/gtk/alert_program.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/desktop_services.h"

namespace quillane {

// The most characters (Unicode scalar values) of one name that the alert shows, ellipsis
// included. Real titles stay well below it.
inline constexpr size_t kShownNameMaxCharacters = 120;

// The most characters of the whole informative text that the alert shows, when it holds more
// than two names: about seven lines of the dialog. Wording and names count alike.
inline constexpr size_t kShownTextMaxCharacters = 400;

// `name` (UTF-8) as the alert shows it, valid UTF-8 in all cases:
// - each C0 control character and DEL becomes its picture from the Control Pictures block (a line
//   feed U+240A, DEL U+2421), each C1 control character, line or paragraph separator becomes
//   U+FFFD, and so does each maximal ill-formed subpart (one U+FFFD each, as
//   utf8.h has it);
// - the bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
//   U+2069) are removed;
// - each run of blanks (isShownBlank), with the invisible characters (isDefaultIgnorable) among
//   them, becomes one space (U+0020), or one OPEN BOX "␣" (U+2423) when it begins or ends the
//   name, so that no name starts or ends blank or holds two blanks in a row, not even with an
//   invisible character between them (a name of blanks alone shows as "␣"); an invisible
//   character outside such a run (a joiner between letters) stays;
// - a name of invisible characters alone (or of nothing) shows as "␣", so that it is seen;
// - past `maxCharacters` (at least 1) characters, it is cut to `maxCharacters` - 1 and ends in
//   "…" (U+2026);
// - the result stands between FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL ISOLATE (U+2069),
//   so its own direction cannot reorder the text around it.
std::string shownName(std::string_view name, size_t maxCharacters = kShownNameMaxCharacters);

// Whether `c` is a default-ignorable code point of Unicode (DerivedCoreProperties.txt): a
// character that draws nothing where it is not supported, such as ZERO WIDTH SPACE (U+200B), SOFT
// HYPHEN (U+00AD), WORD JOINER (U+2060), the joiners and the variation selectors.
bool isDefaultIgnorable(char32_t c);

// Whether `c` shows as blank space of its own width: the space separators (U+0020, U+00A0,
// U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000), BRAILLE PATTERN BLANK (U+2800) and the Hangul
// fillers (U+115F, U+1160, U+3164, U+FFA0).
bool isShownBlank(char32_t c);

// The informative text as the alert shows it, in its pieces and of the same kind: the wording as
// it stands, each name through shownName. When the pieces then make more than `maxCharacters`
// characters and the text holds more than two names, the names from the middle go, with the
// wording between them, for one wording piece "…": the first name and the last stay, and then as
// many more from the front and the back, one from each in turn, as `maxCharacters` allows. So a
// path "A / B / C / D" may show as "A / B / … / D".
AlertText shownPieces(const AlertText& text, size_t maxCharacters = kShownTextMaxCharacters);

// shownPieces(text) joined.
std::string shownText(const AlertText& text);

}  // namespace quillane
