#include "platform/wide_strings.h"

#include <gtest/gtest.h>

namespace quillane::windows {
namespace {

TEST(WideStringsTest, PathsCrossTheEdgeBothWays) {
  struct Case {
    const char* core;
    const wchar_t* windows;
  } cases[] = {
      {"G:", L"G:\\"},
      {"G:/My Drive/Projets", L"G:\\My Drive\\Projets"},
      {"C:/Users/Zo\xC3\xA9/AppData", L"C:\\Users\\Zo\u00e9\\AppData"},
      {"G:/\xF0\x9F\x93\x81 dossier", L"G:\\\U0001F4C1 dossier"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowsPath(c.core), c.windows) << c.core;
    EXPECT_EQ(corePath(c.windows), c.core) << c.core;
  }
}

TEST(WideStringsTest, CorePathsDropExtendedPrefixesAndTrailingSeparators) {
  EXPECT_EQ(corePath(L"\\\\?\\G:\\My Drive\\"), "G:/My Drive");
  EXPECT_EQ(corePath(L"\\\\?\\G:\\"), "G:");
  EXPECT_EQ(corePath(L"\\\\?\\UNC\\server\\share\\x"), "//server/share/x");
}

TEST(WideStringsTest, IllFormedTextBecomesReplacementCharacters) {
  EXPECT_EQ(wideFromUTF8("a\xFF"
                         "b"),
            L"a\uFFFDb");
  EXPECT_EQ(utf8FromWide(std::wstring(L"a") + wchar_t(0xD800) + L"b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace quillane::windows
