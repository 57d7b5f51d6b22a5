#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quillane {
namespace {

constexpr char kComposedE[] = "\xC3\xA9";     // é, U+00E9
constexpr char kDecomposedE[] = "e\xCC\x81";  // e + U+0301

TEST(UnicodeTest, WellFormedness) {
  struct Case {
    const char* text;
    bool wellFormed;
  } cases[] = {
      {"plain", true},     {"\xC3\xA9", true},      {"\xF0\x9F\x98\x80", true},  {"\xC3", false},
      {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false},
      {"a\x80z", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWellFormedUTF8(c.text), c.wellFormed) << c.text;
  }
}

TEST(UnicodeTest, IllFormedSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(replacingIllFormedUTF8("ok\xC3\xA9"), "ok\xC3\xA9");
  EXPECT_EQ(replacingIllFormedUTF8("a\xFF"
                                   "b"),
            "a\xEF\xBF\xBD"
            "b");
  // A truncated three-byte sequence is one maximal subpart: one replacement.
  EXPECT_EQ(replacingIllFormedUTF8("a\xE2\x82"
                                   "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Two stray continuation bytes are two replacements.
  EXPECT_EQ(replacingIllFormedUTF8("\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UnicodeTest, CanonicalEquivalence) {
  EXPECT_EQ(canonicalComposition(kDecomposedE), kComposedE);
  EXPECT_EQ(canonicalComposition("My Drive"), "My Drive");
  EXPECT_TRUE(canonicallyEqual(kDecomposedE, kComposedE));
  EXPECT_FALSE(canonicallyEqual("My Drive", "my drive"));
  EXPECT_FALSE(
      canonicallyEqual("My\xC2\xA0"
                       "Drive",
                       "My Drive"));
  EXPECT_EQ(canonicalComposition("\xFF"
                                 "e\xCC\x81"),
            "\xFF"
            "e\xCC\x81");  // left as bytes
}

// The ASCII shortcut must look at every byte: one decomposed or ill-formed character anywhere in a
// long ASCII name, also past the first vector's width or in the tail, still decides the result.
TEST(UnicodeTest, OneNonAsciiCharacterAnywhereInANameCounts) {
  const std::string ascii(40, 'a');
  const struct {
    const char* name;
    std::string text;
    std::string composed;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII with controls and DEL", "a\t\x01\x7F" + ascii, "a\t\x01\x7F" + ascii},
      {"decomposed first", kDecomposedE + ascii, kComposedE + ascii},
      {"decomposed after 17 bytes", ascii.substr(0, 17) + kDecomposedE + ascii,
       ascii.substr(0, 17) + kComposedE + ascii},
      {"decomposed last", ascii + kDecomposedE, ascii + kComposedE},
      {"ill-formed last byte", ascii + kDecomposedE + "\xFF", ascii + kDecomposedE + "\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalComposition(c.text), c.composed) << c.name;
  }
}

TEST(UnicodeTest, PathOrderIsScalarOrderOfNfcWithoutFolding) {
  std::vector<std::string> names = {
      "/m/GoogleDrive-a",
      "/m/GoogleDrive-B",
      "/m/Folder 2",
      "/m/Folder 10",
      std::string("/m/") + kDecomposedE + "z",  // sorts as é, after every ASCII name
      "/m/f",
      "/m/Folder",
  };
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const std::string& n : names)
    keyed.emplace_back(pathOrderKey(n), n);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> sorted;
  for (const auto& [key, name] : keyed)
    sorted.push_back(name);
  const std::vector<std::string> expected = {"/m/Folder",
                                             "/m/Folder 10",
                                             "/m/Folder 2",
                                             "/m/GoogleDrive-B",
                                             "/m/GoogleDrive-a",
                                             "/m/f",
                                             std::string("/m/") + kDecomposedE + "z"};
  EXPECT_EQ(sorted, expected);
  // The NFD name lands where its NFC form does: after "\xC3\xA8" (è), before "\xC3\xAA" (ê).
  EXPECT_TRUE(pathOrderLess("\xC3\xA8", kDecomposedE));
  EXPECT_TRUE(pathOrderLess(kDecomposedE, "\xC3\xAA"));
  EXPECT_FALSE(pathOrderLess(kDecomposedE, kComposedE));
  EXPECT_FALSE(pathOrderLess(kComposedE, kDecomposedE));
}

TEST(UnicodeTest, IllFormedNamesStillHaveATotalOrder) {
  const std::string bad = "a\xFF";
  const std::string good = "a\xC3\xA9";
  EXPECT_NE(pathOrderLess(bad, good), pathOrderLess(good, bad));
  EXPECT_FALSE(pathOrderLess(bad, bad));
}

}  // namespace
}  // namespace quillane
