// The mounts and mirrored roots of the report, with their top entries, hidden ones included.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doctor/masking.h"
#include "tests/doctor/doctor_home.h"

namespace quillane::testing {
namespace {

using ::testing::HasSubstr;

TEST(DoctorRootsReport, MountsListTheirRootsInTheClearHiddenOnesToo) {
  ScratchDir home;
  makeRealLayoutHome(home);
  const std::string report = doctorText(home);
  EXPECT_THAT(report, HasSubstr("== mounts\n"
                                "mounts: 1\n"
                                "mount: \"~/Library/CloudStorage/GoogleDrive-" +
                                doctor::maskOf("zorvex.quilmar@example.com") +
                                "\"\n"
                                "  My Drive folder: \"My Drive\"\n"
                                "  entries: 3\n"
                                "    \".shortcut-targets-by-id\" folder, hidden\n"
                                "    \"My Drive\" folder\n"
                                "    \"Shared drives\" folder\n"));
  EXPECT_THAT(report, HasSubstr("== mirrored roots\nmirrored roots: 0\n"
                                "My Drive folders among them, for Quillane: 0\n"));
}

TEST(DoctorRootsReport, MirroredRootsComeFromTheRootPreferences) {
  ScratchDir home;
  makeMirrorHome(home);
  const std::string report = doctorText(home);
  EXPECT_THAT(report, HasSubstr("mounts: 0\n"));
  EXPECT_THAT(report, HasSubstr("root_preference_sqlite.db: 1\n"));
  EXPECT_THAT(report, HasSubstr("roots: 2\n"));
  EXPECT_THAT(report, HasSubstr("    \"title\": \"My Drive\"\n"
                                "    \"root_path\": \"~/Google Drive/My Drive\"\n"));
  EXPECT_THAT(report, HasSubstr("    \"sync_type\": 1\n"));
  // Only an absolute path names a mirrored root's folder; the relative one is shown, masked.
  EXPECT_THAT(report,
              HasSubstr("    \"root_path\": " + doctor::maskOf("Fjormikel Archive") + "\n"));
  EXPECT_THAT(report, HasSubstr("== mirrored roots\n"
                                "mirrored roots: 1\n"
                                "mirrored root: \"~/Google Drive/My Drive\"\n"
                                "  entries: 2\n"
                                "    " +
                                doctor::maskOf(".tmp.drivedownload") +
                                " folder, hidden\n"
                                "    " +
                                doctor::maskOf("Wuxtrandel Notes") +
                                " folder\n"
                                "My Drive folders among them, for Quillane: 1\n"
                                "  \"~/Google Drive/My Drive\"\n"));
}

TEST(DoctorRootsReport, VolumesAreListedWhereThePlatformHasThem) {
  ScratchDir home;
  EXPECT_THAT(doctorText(home), ::testing::Not(HasSubstr("== volumes")));
}

}  // namespace
}  // namespace quillane::testing
