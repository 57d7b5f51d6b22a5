#include "platform/alert_name_display.h"

#include <gtest/gtest.h>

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
      {"ill-formed UTF-8", "a\xff\xc0\xaf\xed\xa0\x80\xe2\x82",
       "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"
       "\uFFFD\uFFFD\uFFFD"},
      {"other scripts stay", "Réunion שלום 日本 😀", "Réunion שלום 日本 😀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownName(c.title), isolated(c.shown)) << c.name;
  }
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
  const AlertText text =
      AlertText("Chemin\n : ").appendName("a\nb").appendWording(" / ").appendName("\u202Ec");
  EXPECT_EQ(shownText(text), "Chemin\n : " + isolated("a\u240Ab") + " / " + isolated("c"));
}

}  // namespace
}  // namespace quillane
