// Titles that a metadata database may hold and that a file system may or may not accept as a
// name: each is resolved end to end, and the run must end normally with a defined line and
// leave the drive data as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/robustness/drive_home.h"

namespace quillane::testing {
namespace {

struct TitleCase {
  const char* name;
  std::string title;                  // the item's local_title, as stored
  std::optional<std::string> onDisk;  // the folder made in My Drive, if any
  // The expected line: the folder (below My Drive) that opens, or else the titles shown.
  std::optional<std::string> opens;
  std::vector<std::string> shown;
};

const std::string kNFC = "R\xC3\xA9union";
const std::string kNFD = "Re\xCC\x81union";

std::vector<TitleCase> titleCases() {
  return {
      {"Empty", "", std::nullopt, std::nullopt, {"My Drive", ""}},
      {"Dot", ".", std::nullopt, std::nullopt, {"My Drive", "."}},
      {"DotDot", "..", std::nullopt, std::nullopt, {"My Drive", ".."}},
      {"Longest", std::string(255, 'n'), std::string(255, 'n'), std::string(255, 'n'), {}},
      {"TooLongForAName",
       std::string(256, 'n'),
       std::nullopt,
       std::nullopt,
       {"My Drive", std::string(256, 'n')}},
      {"FarTooLong",
       std::string(5000, 'n'),
       std::nullopt,
       std::nullopt,
       {"My Drive", std::string(5000, 'n')}},
      {"ControlCharacters", "ctl\x01\x1b\x7f", "ctl\x01\x1b\x7f", "ctl\x01\x1b\x7f", {}},
      {"C1ControlCharacters", "csi\u009b2J\u0085", "csi\u009b2J\u0085", "csi\u009b2J\u0085", {}},
      // Shown with U+FFFD, and never found, not even where the raw bytes stand on disk.
      {"IllFormedUTF8", "bad\xFF", "bad\xFF", std::nullopt, {"My Drive", "bad\xEF\xBF\xBD"}},
      // SQLite's text ends at the NUL: the title is "ab".
      {"NulInside", std::string("ab\0cd", 5), "ab", "ab", {}},
      // Names are appended exactly as they are: an NFD folder is not the NFC title.
      {"NfcTitleNfdOnDisk", kNFC, kNFD, std::nullopt, {"My Drive", kNFC}},
      {"NfdTitleNfdOnDisk", kNFD, kNFD, kNFD, {}},
      // Shown in the terminal with every character of its own, none of them acting on it.
      {"TerminalControlsNotOnDisk",
       "x\rreveal\t/etc/shadow\x1b]0;t\x07\x1b[2J",
       std::nullopt,
       std::nullopt,
       {"My Drive", "x\rreveal\t/etc/shadow\x1b]0;t\x07\x1b[2J"}},
      {"RightToLeftOverrideNotOnDisk",
       "Rapport \u202efdp.exe",
       std::nullopt,
       std::nullopt,
       {"My Drive", "Rapport \u202efdp.exe"}},
      {"NewlineTabBackslash",
       "line\nfeed\tand\\back",
       "line\nfeed\tand\\back",
       "line\nfeed\tand\\back",
       {}},
  };
}

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

// In a database of the two tables and in Drive for desktop's own layout alike.
TEST_P(TitleTest, EndsWithADefinedLineAndWritesNothing) {
  const TitleCase& c = GetParam();
  for (const DriveFsLayout layout : {DriveFsLayout{}, DriveFsLayout::real()}) {
    SCOPED_TRACE(layout.schema == DriveFsSchema::real ? "real layout" : "two tables");
    DriveHome home;
    DriveFsDatabase db;
    db.folder(1, "top", "My Drive").folder(2, "target", c.title, 1);
    home.writeDatabase("acct", db, layout);
    if (c.onDisk) {
      std::filesystem::create_directory(
          home.at(std::string(DriveHome::kMyDrive) + "/" + *c.onDisk));
    }
    const auto before = home.snapshot();

    const ProcessResult run = home.run({"tessaline://open?id=target"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput,
              c.opens ? openLine(home.at(std::string(DriveHome::kMyDrive) + "/" + *c.opens))
                      : notOnDiskLine(c.shown));
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(home.snapshot(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleTest, ::testing::ValuesIn(titleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad title in the middle of a chain ends the walk there: the deepest folder reached opens,
// and the walk never climbs out through "..".
TEST(TitleInChainTest, WalkStopsAtTheBadTitleAndNeverClimbsOut) {
  for (const std::string bad : {"", ".", ".."}) {
    DriveHome home;
    DriveFsDatabase db;
    db.folder(1, "top", "My Drive").folder(2, "a", "A", 1).folder(3, "bad", bad, 2);
    db.folder(4, "target", "Z", 3);
    home.writeDatabase("acct", db);
    const std::string a = home.at(std::string(DriveHome::kMyDrive) + "/A");
    std::filesystem::create_directories(a + "/Z");
    std::filesystem::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/Z"));
    const auto before = home.snapshot();

    const ProcessResult run = home.run({"tessaline://open?id=target"});

    EXPECT_EQ(run.exitStatus, 0) << "title \"" << bad << "\"";
    EXPECT_EQ(run.standardOutput, openLine(a)) << "title \"" << bad << "\"";
    EXPECT_EQ(home.snapshot(), before) << "title \"" << bad << "\"";
  }
}

// A shortcut's own title names its folder on disk: one of "", "." or ".." names none, and the
// walk through it never climbs out of My Drive; the rest of its chain is looked for below My
// Drive, as for any chain whose top is not on disk.
TEST(TitleInChainTest, AShortcutTitledWithDotsNeverLeavesMyDrive) {
  for (const std::string bad : {"", ".", ".."}) {
    DriveHome home;
    DriveFsDatabase db;
    db.folder(1, "top", "My Drive").folder(10, "shared", "Shared").folder(11, "target", "X", 10);
    db.shortcut(12, "shortcut", bad, 1, 10);
    home.writeDatabase("acct", db, DriveFsLayout::real());
    std::filesystem::create_directories(home.at("Library/CloudStorage/X"));  // above the mount
    std::filesystem::create_directories(home.at(std::string(DriveHome::kMyDrive) + "/X"));
    const auto before = home.snapshot();

    const ProcessResult run = home.run({"tessaline://open?id=target"});

    EXPECT_EQ(run.exitStatus, 0) << "title \"" << bad << "\"";
    EXPECT_EQ(run.standardOutput, openLine(home.at(std::string(DriveHome::kMyDrive) + "/X")))
        << "title \"" << bad << "\"";
    EXPECT_EQ(home.snapshot(), before) << "title \"" << bad << "\"";
  }
}

}  // namespace
}  // namespace quillane::testing
