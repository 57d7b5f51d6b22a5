#include "platform/linux/alert_message.h"

#include <gtest/gtest.h>

#include <string>

namespace quillane {
namespace {

// The form that alert_message.h gives as its example.
TEST(AlertMessageTest, TheHeadersExampleReadsAsItSays) {
  EXPECT_EQ(decodedAlertMessage("t5:Titrew3:Vu n2:A/"),
            (AlertMessage{"Titre", AlertText("Vu ").appendName("A/"), ""}));
  EXPECT_EQ(encodedAlertMessage({"Titre", AlertText("Vu ").appendName("A/"), ""}),
            "t5:Titrew3:Vu n2:A/");
}

TEST(AlertMessageTest, EveryPieceAndAnyByteComesBackAsItWent) {
  const std::string anyBytes("a\0b\n7:\xff", 7);
  const AlertMessage messages[] = {
      {"Titre", AlertText(), ""},
      {"Dossier introuvable", AlertText("Chemin : ").appendName(anyBytes).appendWording(" / "),
       "token-1"},
      {"", AlertText().appendName("").appendName(std::string(200000, 'n')), ""},
      {"Quillane est installé", AlertText("Ouvrez").withKind(AlertKind::information), "t"},
      // The last field empty: the message ends right after its ":".
      {"", AlertText(), ""},
      {"T", AlertText("Vu ").appendName(""), ""},
      {"T", AlertText("Vu ").appendName("A").appendWording(""), ""},
  };
  for (const AlertMessage& message : messages) {
    EXPECT_EQ(decodedAlertMessage(encodedAlertMessage(message)), message);
  }
  EXPECT_EQ(encodedAlertMessage({"T", AlertText("Vu ").appendName("A/"), ""}), "t1:Tw3:Vu n2:A/");
}

// A warning has no kind field; information says so in one.
TEST(AlertMessageTest, TheKindIsAFieldThatAWarningLeavesOut) {
  const AlertText welcome = AlertText("Ouvrez").withKind(AlertKind::information);
  EXPECT_EQ(encodedAlertMessage({"T", welcome, ""}), "t1:Tw6:Ouvrezk11:information");
  EXPECT_EQ(encodedAlertMessage({"T", AlertText("Ouvrez"), ""}), "t1:Tw6:Ouvrez");
  EXPECT_EQ(decodedAlertMessage("t1:Tk11:informationw6:Ouvrez"), (AlertMessage{"T", welcome, ""}));
}

TEST(AlertMessageTest, AnythingButExactlyOneMessageIsRefused) {
  static const char* const refused[] = {
      "",                                    // no title
      "w1:x",                                // no title first
      "t1:Tt1:U",                            // a second title
      "t1:Ta1:xa1:y",                        // a second token
      "t1:Tq1:x",                            // an unknown letter
      "t2:T",                                // cut short
      "t1:Tn",                               // a field without length
      "t:T",                                 // an empty length
      "t+1:T",                               // not a plain decimal
      "t99999999999999999999999:T",          // past any size
      "t1:Tk4:info",                         // an unknown kind
      "t1:Tk7:warning",                      // a warning has no kind field
      "t1:Tk11:informationk11:information",  // a second kind
  };
  for (const char* bytes : refused) {
    EXPECT_EQ(decodedAlertMessage(bytes), std::nullopt) << bytes;
  }
}

}  // namespace
}  // namespace quillane
