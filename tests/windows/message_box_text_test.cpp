// The text of the Windows alert: French spacing in the wording only, names between marks that the
// message box draws as nothing.

#include "platform/windows/message_box_text.h"

#include <gtest/gtest.h>

namespace quillane::windows {
namespace {

constexpr char kNbsp[] = "\u00A0";

TEST(MessageBoxTextTest, NamesStandBetweenMarksInTheirOwnDirection) {
  EXPECT_EQ(markedName("\u2068Projets\u2069"), "\u200E\u202AProjets\u202C\u200E");
  EXPECT_EQ(markedName("\u2068\u05E4\u05E8\u05D5\u05D9\u05E7\u05D8 1\u2069"),  // Hebrew first
            "\u200E\u202B\u05E4\u05E8\u05D5\u05D9\u05E7\u05D8 1\u202C\u200E");
  EXPECT_EQ(markedName("\u2068"
                       "2024 \u0645\u0634\u0631\u0648\u0639\u2069"),  // digits, then Arabic
            "\u200E\u202B"
            "2024 \u0645\u0634\u0631\u0648\u0639\u202C\u200E");
  EXPECT_EQ(markedName("\u2068\u00C9t\u00E9 \u05D0\u2069"),
            "\u200E\u202A\u00C9t\u00E9 \u05D0\u202C\u200E");
}

TEST(MessageBoxTextTest, TheWholeMessageDefangsNamesAndTypesetsOnlyTheWording) {
  AlertText text("Chemin cherch\u00E9 : ");
  text.appendName("My Drive").appendWording(" / ").appendName("Rapport\u202Efdp.exe ? \u00BB");
  const std::wstring message = messageBoxText("Dossier introuvable", text);
  EXPECT_EQ(message,
            L"Dossier introuvable\n\nChemin cherch\u00E9\u00A0: \u200E\u202AMy Drive\u202C\u200E / "
            L"\u200E\u202ARapportfdp.exe ? \u00BB\u202C\u200E");
  EXPECT_EQ(message.find(L'\u2068'), std::wstring::npos);
  EXPECT_EQ(message.find(L'\u2069'), std::wstring::npos);
}

}  // namespace
}  // namespace quillane::windows
