#include "platform/alert_name_display.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace quillane {
namespace {

const std::string kIsolate = "\u2068";
const std::string kPop = "\u2069";

std::string isolated(const std::string& shown) {
  return kIsolate + shown + kPop;
}

TEST(ShownNameTest, ControlsBecomeVisibleAndDirectionControlsGo) {
  static const struct {
    const char* name;
    std::string title;
    std::string shown;
  } cases[] = {
      {"plain", "Rapport 2024", "Rapport 2024"},
      {"line feeds", "a\nb\r\n", "a\u240Ab\u240D\u240A"},
      {"other C0 and DEL", std::string("\0\x1b\x07\x7f", 4), "\u2400\u241B\u2407\u2421"},
      {"C1 and line separators", "a\u0085b\u2028c\u2029", "a\uFFFDb\uFFFDc\uFFFD"},
      {"right-to-left override", "Rapport \u202Efdp.exe", "Rapport fdp.exe"},
      {"every direction control",
       "\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069x", "x"},
      // One U+FFFD for each maximal ill-formed subpart: a byte that starts nothing, each byte of
      // an overlong form or a surrogate, and a sequence cut short as a whole.
      {"ill-formed UTF-8", "a\xff\xc0\xaf\xed\xa0\x80\xe2\x82",
       "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"
       "\uFFFD\uFFFD"},
      {"sequences cut short", "\xf0\x9f\x98x\xe2\x82", "\uFFFDx\uFFFD"},
      {"other scripts stay", "Réunion שלום 日本 😀", "Réunion שלום 日本 😀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownName(c.title), isolated(c.shown)) << c.name;
  }
}

// A run of blanks, whatever blank it is made of, is one space inside a name and one visible box at
// its ends, so that a title cannot start the application's own-looking sentence on a line or in
// a column of its own.
TEST(ShownNameTest, BlankRunsCollapseAndShowAtTheEnds) {
  const std::string blanks = "   \u3000\u3000\u2800\u2800\u00A0\u2003\u3164\u115F\uFFA0\u202F";
  static const struct {
    const char* name;
    std::string title;
    std::string shown;
  } cases[] = {
      {"a run before a sentence", blanks + "Google Drive ne répond pas.",
       "\u2423Google Drive ne répond pas."},
      {"a run inside", "Rapport" + blanks + "2026", "Rapport 2026"},
      {"a run at the end", "Rapport" + blanks, "Rapport\u2423"},
      {"blanks alone", blanks, "\u2423"},
      {"one space", "Mon Drive", "Mon Drive"},
      {"a tab is a control, not a blank", "a\t\tb", "a\u2409\u2409b"},
      {"direction controls between blanks go first", "a \u202E b", "a b"},
      // Zero-width characters between blanks kept them apart, and a line could break there.
      {"invisible characters between blanks", "A \u200B \u00AD \u2060 \u200C B", "A B"},
      {"invisible characters by a run at the end", "Rapport \u200B\uFEFF", "Rapport\u2423"},
      {"a joiner between letters stays", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
       "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
      {"invisible characters alone", "\u200B\u00AD\u2060\u200C\uFE0F", "\u2423"},
      {"nothing at all", "", "\u2423"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownName(c.title), isolated(c.shown)) << c.name;
  }
  EXPECT_EQ(shownName("ab" + blanks + "cdef", 5), isolated("ab c\u2026"));
}

TEST(ShownNameTest, LongNamesAreCutToTheLimitWithAnEllipsis) {
  static const struct {
    std::string title;
    std::string shown;
  } cases[] = {
      {"abcde", "abcde"},
      {"abcdef", "abcd\u2026"},
      {"ééééé", "ééééé"},  // counted in characters, not bytes
      {"éééééé", "éééé\u2026"},
      {"ab\u202E\u202E\u202Ecde", "abcde"},  // what is removed does not count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownName(c.title, 5), isolated(c.shown)) << c.title;
  }
  EXPECT_EQ(shownName(std::string(5000, 'n')),
            isolated(std::string(kShownNameMaxCharacters - 1, 'n') + "\u2026"));
}

TEST(ShownTextTest, OnlyNamesAreChanged) {
  const AlertText text = AlertText("Chemin\n : ")
                             .appendName("a\nb")
                             .appendWording(" / ")
                             .appendName("\u202Ec")
                             .withKind(AlertKind::information);
  EXPECT_EQ(shownText(text), "Chemin\n : " + isolated("a\u240Ab") + " / " + isolated("c"));
  EXPECT_EQ(shownPieces(text), AlertText("Chemin\n : ")
                                   .appendName(isolated("a\u240Ab"))
                                   .appendWording(" / ")
                                   .appendName(isolated("c"))
                                   .withKind(AlertKind::information));
}

// A path: "P", then `names` joined by " / ".
AlertText path(const std::vector<std::string>& names) {
  AlertText text("P");
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      text.appendWording(" / ");
    }
    text.appendName(names[i]);
  }
  return text;
}

// The parts joined into one string. Joining a literal to a temporary with + makes GCC 12's
// optimiser see an overlapping copy (-Wrestrict) in Release builds.
std::string joined(std::initializer_list<std::string> parts) {
  std::string whole;
  for (const std::string& part : parts) {
    whole += part;
  }
  return whole;
}

// Each shown name is 2 characters longer than its title (the isolates): with names of 8
// characters, a name and its separator take 13.
TEST(ShownTextTest, ALongPathKeepsItsFirstAndLastNamesAroundAnEllipsis) {
  const auto name = [](char c) { return std::string(8, c); };
  const auto shown = [](char c) { return isolated(std::string(8, c)); };
  const AlertText five = path({name('a'), name('b'), name('c'), name('d'), name('e')});
  static const struct {
    size_t bound;
    std::string shown;
  } cases[] = {
      // first and last, whatever the bound
      {1, joined({"P", shown('a'), " / \u2026 / ", shown('e')})},
      {1 + 2 * 10 + 2 * 3 + 1, joined({"P", shown('a'), " / \u2026 / ", shown('e')})},
      // one more from the front
      {1 + 3 * 10 + 3 * 3 + 1,
       joined({"P", shown('a'), " / ", shown('b'), " / \u2026 / ", shown('e')})},
      // and then one from the back
      {1 + 4 * 10 + 4 * 3 + 1,
       joined({"P", shown('a'), " / ", shown('b'), " / \u2026 / ", shown('d'), " / ", shown('e')})},
      // everything
      {1 + 5 * 10 + 4 * 3, shownText(five)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownPieces(five, c.bound).plain(), c.shown) << c.bound;
  }
  // The ellipsis is the application's mark, not a name; two names are never shortened.
  const AlertText bounded = shownPieces(five, 1);
  EXPECT_EQ(bounded.pieces[3], (AlertText::Piece{false, "\u2026"}));
  const AlertText two = path({std::string(120, 'x'), std::string(120, 'y')});
  EXPECT_EQ(shownPieces(two, 10), AlertText("P")
                                      .appendName(shownName(std::string(120, 'x')))
                                      .appendWording(" / ")
                                      .appendName(shownName(std::string(120, 'y'))));
}

// 64 names of 120 characters made a dialog three screens high.
TEST(ShownTextTest, ManyLongNamesStayWithinTheWholeTextBound) {
  std::vector<std::string> names;
  for (int i = 0; i < 64; ++i) {
    names.push_back(std::string(120, static_cast<char>('a' + i % 26)));
  }
  const std::string shown = shownText(path(names));
  size_t characters = 0;
  for (const char c : shown) {
    characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  EXPECT_LE(characters, kShownTextMaxCharacters);
  EXPECT_EQ(shown.rfind(joined({"P", shownName(names.front())}), 0), 0u);
  EXPECT_NE(shown.find(joined({" / \u2026 / ", shownName(names.back())})), std::string::npos);
}

}  // namespace
}  // namespace quillane
