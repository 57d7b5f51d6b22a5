#include <gtest/gtest.h>

#include "app/app_delegate.h"

namespace quillane {
namespace {

TEST(LinkIdentifierTest, FirstIdItemWins) {
  struct Case {
    const char* link;
    const char* identifier;
  } cases[] = {
      {"tessaline://open?id=A&id=B", "A"},
      {"tessaline://open?id&id=B", ""},   // first "id" has no value
      {"tessaline://open?id=&id=B", ""},  // first "id" has an empty one
      {"tessaline://open?ID=A&Id=B", ""},
      {"tessaline://open?x=1&id=A1_-", "A1_-"},
      {"tessaline://other/host/path?id=A#frag", "A"},
      {"tessaline:?id=A", "A"},
      {"tessaline://open", ""},
      {"tessaline://open#?id=A", ""},
      {"tessaline://open?id=a b", ""},  // cannot be split
      {"tessaline://open?id=%41b", "Ab"},
      {"tessaline://open?id= A", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linkIdentifier(c.link), c.identifier) << c.link;
  }
}

TEST(LinkIdentifierTest, EscapedNulDoesNotShortenTheIdentifier) {
  const std::string identifier = linkIdentifier("tessaline://open?id=abc%00def");
  EXPECT_EQ(identifier, std::string("abc\0def", 7));
  EXPECT_FALSE(isAcceptedIdentifier(identifier));
}

TEST(IdentifierPatternTest, AcceptsRootAndTheIdentifierAlphabetOnly) {
  struct Case {
    const char* identifier;
    bool accepted;
  } cases[] = {
      {"root", true},
      {"Root", true},
      {"ROOT", true},
      {"-", true},
      {"__", true},
      {"1aZ_-9", true},
      {"", false},
      {"a.b", false},
      {"a b", false},
      {"a/b", false},
      {"a%b", false},
      {"a=b", false},
      {"\xC3\xA9t\xC3\xA9", false},
      {"abc\n", false},
      {"\nabc", false},
      {" root", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAcceptedIdentifier(c.identifier), c.accepted) << c.identifier;
  }
}

TEST(NotOnDiskTextTest, TitlesJoinedBehindThePrefix) {
  EXPECT_EQ(notOnDiskText({"A", "B", "C"}).plain(), "Chemin cherché : A / B / C");
  EXPECT_EQ(notOnDiskText({"Mon Drive"}).plain(), "Chemin cherché : Mon Drive");
  EXPECT_EQ(notOnDiskText({}).plain(), "Chemin cherché : ");
  EXPECT_EQ(notOnDiskText({"Q1/Q2", "x"}).plain(), "Chemin cherché : Q1/Q2 / x");
}

// A presenter makes names harmless before showing them, so every title must be a name piece and
// nothing of the application's own wording may be one.
TEST(NotOnDiskTextTest, TitlesAreNamesAndTheRestIsWording) {
  using Piece = AlertText::Piece;
  EXPECT_EQ(notOnDiskText({"A", " / ", "C"}).pieces,
            (std::vector<Piece>{{false, "Chemin cherché : "},
                                {true, "A"},
                                {false, " / "},
                                {true, " / "},
                                {false, " / "},
                                {true, "C"}}));
  EXPECT_EQ(notOnDiskText({}).pieces, (std::vector<Piece>{{false, "Chemin cherché : "}}));
}

}  // namespace
}  // namespace quillane
