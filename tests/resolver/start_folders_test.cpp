// The order of start folders: a chain stays in the root it belongs to.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "resolver/drive_resolver.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::RecordingFileSystem;
using testing::ScratchDir;

class StartFoldersTest : public ::testing::Test {
 protected:
  StartFoldersTest() : fm(home.url()) {}

  std::optional<FileURL> tryChain(const std::vector<std::string>& chain, ChainPlace place,
                                  const DriveRoots& roots) {
    return DriveResolver(fm).tryChain(chain, roots, best, place);
  }
  DriveRoots mountM() { return {{FileURL(home.makeFolder("m"), true)}, {}}; }

  ScratchDir home;
  RecordingFileSystem fm;
  std::optional<BestMatch> best;
};

constexpr ChainPlace kElsewhere{ChainTop::elsewhere, false};
constexpr ChainPlace kElsewhereWithShortcuts{ChainTop::elsewhere, true};
constexpr ChainPlace kBelowMyDrive{ChainTop::belowMyDrive, false};

// Each row removes the winner of the row before.
struct Step {
  const char* name;
  const char* removeFirst;
  std::optional<std::string> expected;
};

void walkSteps(const ScratchDir& home, const std::vector<Step>& steps,
               const std::function<std::optional<FileURL>()>& find) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.removeFirst) {
      std::filesystem::remove_all(home.at(step.removeFirst));
    }
    const auto found = find();
    EXPECT_EQ(found, step.expected ? std::optional(home.url(*step.expected)) : std::nullopt);
  }
}

TEST_F(StartFoldersTest, AChainFromAnotherRootTriesMyDriveLast) {
  const DriveRoots roots = mountM();
  for (const char* place : {"m/My Drive/P/Q", "m/My Drive/Q", "m/Shared drives/P/Q", "m/P/Q"}) {
    home.makeFolder(place);
  }
  walkSteps(home,
            {{"below another top folder", nullptr, "m/Shared drives/P/Q"},
             {"in the mount", "m/Shared drives/P", "m/P/Q"},
             {"below My Drive", "m/P", "m/My Drive/P/Q"},
             {"My Drive standing in for the top title", "m/My Drive/P", "m/My Drive/Q"},
             {"nowhere", "m/My Drive/Q", std::nullopt}},
            [&] {
              return tryChain({"P", "Q"}, kElsewhere, roots);
            });
  // The plain form orders the same way for a chain that does not name My Drive.
  home.makeFolder("m/My Drive/P/Q");
  home.makeFolder("m/Shared drives/P/Q");
  EXPECT_EQ(DriveResolver(fm).tryChain({"P", "Q"}, roots.mounts, best),
            home.url("m/Shared drives/P/Q"));
}

TEST_F(StartFoldersTest, ADatabaseThatListsShortcutsNeverLooksBelowMyDrive) {
  const DriveRoots roots = mountM();
  home.makeFolder("m/My Drive/P/Q");
  home.makeFolder("m/My Drive/Q/R");
  EXPECT_EQ(tryChain({"P", "Q"}, kElsewhereWithShortcuts, roots), std::nullopt);
  EXPECT_EQ(tryChain({"P"}, kElsewhereWithShortcuts, roots), std::nullopt);
  EXPECT_EQ(tryChain({"Q", "R", "S"}, kElsewhereWithShortcuts, roots), std::nullopt);
  EXPECT_EQ(best, std::nullopt);
  EXPECT_FALSE(fm.touchedInside(home.at("m/My Drive")));
  home.makeFolder("m/Other computers/P/Q");
  EXPECT_EQ(tryChain({"P", "Q"}, kElsewhereWithShortcuts, roots),
            home.url("m/Other computers/P/Q"));
}

// The rest of a My Drive chain (its second attempt) is the user's own: below My Drive, and
// another top folder serves only for a complete walk where the mount's My Drive is not known.
TEST_F(StartFoldersTest, TheRestOfAMyDriveChainStaysInMyDrive) {
  const DriveRoots roots = mountM();
  for (const char* place : {"m/My Drive/P/Q", "m/My Drive/Q", "m/Geteilte Ablagen/P/Q"}) {
    home.makeFolder(place);
  }
  walkSteps(home,
            {{"below My Drive", nullptr, "m/My Drive/P/Q"},
             {"My Drive standing in for the top title", "m/My Drive/P", "m/My Drive/Q"},
             {"never below another top folder", "m/My Drive/Q", std::nullopt}},
            [&] {
              return tryChain({"P", "Q"}, kBelowMyDrive, roots);
            });
  home.makeFolder("m/My Drive/P");
  EXPECT_EQ(tryChain({"P", "Q"}, kBelowMyDrive, roots), std::nullopt);
  EXPECT_EQ(best, (BestMatch{home.url("m/My Drive/P"), 0}));

  // A My Drive whose name is not known: the other top folders serve, for complete walks only.
  std::filesystem::rename(home.at("m/My Drive"), home.at("m/Nasz Dysk"));
  best.reset();
  EXPECT_EQ(tryChain({"P", "Q"}, kBelowMyDrive, roots), home.url("m/Geteilte Ablagen/P/Q"));
  std::filesystem::remove_all(home.at("m/Geteilte Ablagen/P/Q"));
  EXPECT_EQ(tryChain({"P", "Q"}, kBelowMyDrive, roots), std::nullopt);
  EXPECT_EQ(best, std::nullopt);
}

}  // namespace
}  // namespace quillane
