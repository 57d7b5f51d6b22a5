// The conversions between the portable code's strings and Foundation's: French texts and names
// from the drive keep every character, and bytes that are not UTF-8 still give an alert text and
// a file URL rather than nil (which NSAlert would show as nothing and NSURL would reject with an
// exception).

#include "platform/appkit/foundation_strings.h"

#include <gtest/gtest.h>

#include <string>

namespace quillane {
namespace {

class FoundationStringsTest : public ::testing::Test {
 protected:
  void SetUp() override { pool_ = [[NSAutoreleasePool alloc] init]; }
  void TearDown() override { [pool_ drain]; }

 private:
  NSAutoreleasePool* pool_ = nil;
};

TEST_F(FoundationStringsTest, TextsKeepEveryCharacterAndIllFormedBytesBecomeReplacements) {
  static const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"French, guillemets and arrow", "« Partagé avec moi » : clic droit → Organiser",
       "« Partagé avec moi » : clic droit → Organiser"},
      {"empty", "", ""},
      {"a NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"a lone continuation byte", "Dossier \x80 final", "Dossier \xEF\xBF\xBD final"},
      {"a truncated sequence at the end", "caf\xC3", "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    NSString* string = foundationString(c.text);
    ASSERT_NE(string, nil) << c.name;
    EXPECT_EQ(utf8String(string), c.shown) << c.name;
  }
}

TEST_F(FoundationStringsTest, FileURLsKeepThePathAndAreMadeForAnyBytes) {
  const std::string path =
      "/Users/ada/Library/CloudStorage/GoogleDrive-ada@example.com/My Drive/Équipe";
  NSURL* url = foundationFileURL(FileURL(path), YES);
  ASSERT_NE(url, nil);
  EXPECT_TRUE([url isFileURL]);
  EXPECT_EQ(utf8String([url path]), path);

  NSURL* odd = foundationFileURL(FileURL("/Users/ada/na\xFFme"), NO);
  ASSERT_NE(odd, nil);
  EXPECT_EQ(utf8String([odd path]).rfind("/Users/ada/na", 0), 0u);
}

}  // namespace
}  // namespace quillane
