#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/unicode_nfc.h"

namespace quillane {
namespace {

constexpr char kComposedE[] = "\xC3\xA9";                   // é, U+00E9
constexpr char kDecomposedE[] = "e\xCC\x81";                // e + U+0301
const std::string kZeroWidthNoBreakSpace = "\xEF\xBB\xBF";  // U+FEFF

// The UTF-8 form of a scalar value below U+0800.
std::string utf8(char32_t scalar) {
  if (scalar < 0x80) {
    return std::string(1, static_cast<char>(scalar));
  }
  return {static_cast<char>(0xC0 | (scalar >> 6)), static_cast<char>(0x80 | (scalar & 0x3F))};
}

TEST(UnicodeTest, WellFormedness) {
  struct Case {
    const char* text;
    bool wellFormed;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xFF", false},
      {"a\x80z", false},
      {"0123456789abcdef\xC3\xA9", true},
      {"0123456789abcdef\xE2\x82", false},
      {"0123456789abcdef\xFF", false},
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

// Decoding gives each well-formed sequence's scalar value and one U+FFFD where
// replacingIllFormedUTF8 puts one.
TEST(UnicodeTest, DecodingFollowsTheReplacementRule) {
  static const struct {
    const char* name;
    std::string text;
    std::u32string decoded;
  } cases[] = {
      {"one to four bytes", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
       U"A\u00E9\u20AC\U0001F600\U0010FFFF"},
      {"cut short, then a letter",
       "\xE2\x82"
       "A\xF0\x9F\x98",
       U"\uFFFDA\uFFFD"},
      {"overlong forms", "\xC0\xAF\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"stray continuation bytes", "\x80\xBF", U"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodedUTF8(c.text), c.decoded) << c.name;
    const std::string replaced = replacingIllFormedUTF8(c.text);
    size_t replacements = 0;
    for (size_t at = replaced.find("\xEF\xBF\xBD"); at != std::string::npos;
         at = replaced.find("\xEF\xBF\xBD", at + 3)) {
      ++replacements;
    }
    EXPECT_EQ(replacements,
              static_cast<size_t>(std::count(c.decoded.begin(), c.decoded.end(), U'\uFFFD')))
        << c.name;
  }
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

// The shortcuts for ASCII and precomposed Latin must look at every byte: one decomposed or
// ill-formed character anywhere in a long name, also past the first vector's width or in the
// tail, still decides the result.
TEST(UnicodeTest, OneCharacterAnywhereInANameDecidesItsComposition) {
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
      {"precomposed Latin only", "Dossier partag\xC3\xA9 \xC5\x93" + ascii,
       "Dossier partag\xC3\xA9 \xC5\x93" + ascii},
      {"precomposed Latin, then a decomposed one", kComposedE + ascii + kDecomposedE,
       kComposedE + ascii + kComposedE},
      {"Greek in NFC", "\xCE\x86" + ascii, "\xCE\x86" + ascii},
      {"Greek decomposed", "\xCE\x91\xCC\x81" + ascii, "\xCE\x86" + ascii},
      // U+FEFF at the start is a character of the name, never a byte-order mark to drop.
      {"leading U+FEFF, then a decomposed one", kZeroWidthNoBreakSpace + kDecomposedE + ascii,
       kZeroWidthNoBreakSpace + kComposedE + ascii},
      {"two leading U+FEFF", kZeroWidthNoBreakSpace + kZeroWidthNoBreakSpace + kDecomposedE,
       kZeroWidthNoBreakSpace + kZeroWidthNoBreakSpace + kComposedE},
      {"U+FEFF alone", kZeroWidthNoBreakSpace, kZeroWidthNoBreakSpace},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalComposition(c.text), c.composed) << c.name;
  }
}

// What canonicalComposition takes for granted below U+0300, asked of the provider itself: each
// string pairs one scalar value with every other one, on both sides, and the provider must hand
// every string back as it is.
TEST(UnicodeTest, ProviderLeavesEveryPairBelowCombiningMarksAsItIs) {
  for (char32_t first = 0x20; first < 0x300; ++first) {
    std::string pairs;
    for (char32_t second = 0x20; second < 0x300; ++second) {
      pairs += utf8(first);
      pairs += utf8(second);
    }
    pairs += utf8(first);
    const std::optional<std::string> composed = composeWellFormedUTF8(pairs);
    ASSERT_TRUE(composed.has_value());
    ASSERT_EQ(*composed, pairs) << "pairs with U+" << std::hex << static_cast<unsigned>(first);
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
