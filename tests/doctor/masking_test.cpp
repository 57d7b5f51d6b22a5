#include "doctor/masking.h"

#include <gtest/gtest.h>

namespace quillane::doctor {
namespace {

TEST(DoctorMasking, MaskGivesLengthInCharactersAndAHashOfTheCanonicalForm) {
  const std::string mask = maskOf("Caf\xC3\xA9");  // "Café", NFC
  EXPECT_EQ(mask.substr(0, 9), "[4 chars ");
  EXPECT_EQ(mask.size(), std::string("[4 chars #123456]").size());
  EXPECT_EQ(maskOf("Cafe\xCC\x81"), mask);  // the same name decomposed (NFD), as macOS writes it
  EXPECT_NE(maskOf("Cafe"), mask);
  EXPECT_EQ(maskOf("Cafe"), maskOf("Cafe"));
}

TEST(DoctorMasking, NamesAreMaskedUnlessShownOrDrives) {
  const NameMask masked(false, "/home/ada");
  const NameMask shown(true, "/home/ada");
  EXPECT_EQ(masked.name("Secret"), maskOf("Secret"));
  EXPECT_EQ(masked.name("My Drive"), "\"My Drive\"");
  EXPECT_EQ(shown.name("Secret"), "\"Secret\"");
  // Shown names are escaped: no name can drive the terminal or break a line.
  EXPECT_EQ(shown.name("a\"b\\c\td\ne\x1b[2J\xC2\x9B"),
            "\"a\\\"b\\\\c\\td\\ne\\x1b[2J\\xc2\\x9b\"");
}

TEST(DoctorMasking, LocationsKeepDrivesOwnNamesAndMaskTheUsers) {
  NameMask mask(false, "/home/ada");
  mask.showEntriesOf("/home/ada/Library/CloudStorage/GoogleDrive-ada@example.com");
  mask.showEntriesOf("G:");
  const struct {
    const char* path;
    std::string shown;
  } cases[] = {
      {"/home/ada", "\"~\""},
      {"/home/ada/Library/Application Support/Google/DriveFS/1234",
       "\"~/Library/Application Support/Google/DriveFS/" + maskOf("1234") + "\""},
      {"/home/ada/Library/CloudStorage/GoogleDrive-ada@example.com/Meine Ablage/Projekte",
       "\"~/Library/CloudStorage/GoogleDrive-" + maskOf("ada@example.com") + "/Meine Ablage/" +
           maskOf("Projekte") + "\""},
      {"/home/adam/x", "\"/" + maskOf("home") + "/" + maskOf("adam") + "/" + maskOf("x") + "\""},
      {"G:/My Drive/Projekte", "\"G:/My Drive/" + maskOf("Projekte") + "\""},
      {"G:/Geteilte Ablagen", "\"G:/Geteilte Ablagen\""},
      {"H:/Geteilte Ablagen", "\"H:/" + maskOf("Geteilte Ablagen") + "\""},
      {"/Volumes/GoogleDrive/My Drive", "\"/Volumes/GoogleDrive/My Drive\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mask.location(c.path), c.shown) << c.path;
  }
  EXPECT_EQ(NameMask(true, "/home/ada").location("/home/ada/a b"), "\"/home/ada/a b\"");
}

}  // namespace
}  // namespace quillane::doctor
