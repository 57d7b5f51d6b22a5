#include "platform/french_spacing.h"

#include <gtest/gtest.h>

#include <string>

namespace quillane {
namespace {

constexpr char kNbsp[] = "\u00A0";

TEST(FrenchSpacingTest, GuillemetsAndHighPunctuationKeepTheirWords) {
  const struct {
    std::string wording;
    std::string typeset;
  } cases[] = {
      {"le bouton « Quillane » dans",
       std::string("le bouton «") + kNbsp + "Quillane" + kNbsp + "» dans"},
      {"Chemin cherché : A / B", std::string("Chemin cherché") + kNbsp + ": A / B"},
      {"Prêt ? Oui ! Non ; bon",
       std::string("Prêt") + kNbsp + "? Oui" + kNbsp + "! Non" + kNbsp + "; bon"},
      {"Chemin cherché : ", std::string("Chemin cherché") + kNbsp + ": "},
      {"«»  a", "«»  a"},  // other spaces stay
      {"a  b", "a  b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typesetWording(c.wording), c.typeset) << c.wording;
  }
}

}  // namespace
}  // namespace quillane
