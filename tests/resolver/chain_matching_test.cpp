#include <gtest/gtest.h>

#include <filesystem>

#include "resolver/drive_resolver.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::RecordingFileSystem;
using testing::ScratchDir;

constexpr char kNbsp[] = "\xC2\xA0";

class ChainMatchingTest : public ::testing::Test {
 protected:
  ChainMatchingTest() : fm(home.url()) {}

  FileURL mount(const std::string& name) { return FileURL(home.makeFolder(name), true); }
  std::optional<FileURL> tryChain(const std::vector<std::string>& chain,
                                  const std::vector<FileURL>& mounts) {
    return DriveResolver(fm).tryChain(chain, mounts, best);
  }
  BestMatch record(const std::string& relative, std::int64_t depth) {
    return BestMatch{home.url(relative), depth};
  }

  ScratchDir home;
  RecordingFileSystem fm;
  std::optional<BestMatch> best;
};

TEST_F(ChainMatchingTest, NothingToWalkTouchesNothing) {
  const FileURL m = mount("m");
  home.makeFolder("m/My Drive/A");
  best = record("m", 3);
  EXPECT_EQ(tryChain({}, {m}), std::nullopt);
  EXPECT_EQ(tryChain({"A", "B"}, {}), std::nullopt);
  EXPECT_EQ(best, record("m", 3));
  EXPECT_TRUE(fm.listed.empty());
  EXPECT_TRUE(fm.tested.empty());
}

TEST_F(ChainMatchingTest, StartFoldersBelowSubfoldersThenInTheMountThenMyDrive) {
  const FileURL m = mount("m");
  for (const char* place : {"m/S2/P/Q", "m/S1/P/Q", "m/P/Q", "m/My Drive/Q"}) {
    home.makeFolder(place);
  }
  // Each row removes the winner of the row before.
  struct Step {
    const char* name;
    const char* removeFirst;
    std::optional<std::string> expected;
  } steps[] = {{"below the first subfolder", nullptr, "m/S1/P/Q"},
               {"below the next subfolder", "m/S1/P", "m/S2/P/Q"},
               {"in the mount", "m/S2/P", "m/P/Q"},
               {"My Drive standing in for the top title", "m/P", "m/My Drive/Q"},
               {"nowhere", "m/My Drive/Q", std::nullopt}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.removeFirst)
      std::filesystem::remove_all(home.at(step.removeFirst));
    const auto found = tryChain({"P", "Q"}, {m});
    if (step.expected) {
      EXPECT_EQ(found, home.url(*step.expected));
    } else {
      EXPECT_EQ(found, std::nullopt);
    }
  }
}

// Every request is made once, in the order of the start folders: the My Drive folder is found
// first and asked directly, a start that comes twice is walked once, and the mount is listed only
// once a start below one of its subfolders is tried.
TEST_F(ChainMatchingTest, EachRequestOnceAndTheMountListedOnlyWhenASubfolderStartIsTried) {
  const FileURL m = mount("m");
  home.makeFolder("m/My Drive/A");
  home.makeFolder("m/S/My Drive");
  const std::string at = home.at("m");
  const struct {
    std::vector<std::string> chain;
    std::vector<std::string> tested;  // below m
    bool listed;
  } cases[] = {
      // Found below the user's own My Drive: nothing else is asked.
      {{"My Drive", "A"}, {"/My Drive", "/My Drive/A"}, false},
      // Not there: the subfolders' starts after the mount's own, once it is listed.
      {{"My Drive", "X"},
       {"/My Drive", "/My Drive/X", "/My Drive/My Drive", "/S/My Drive", "/S/My Drive/X"},
       true},
      // A top title that is not My Drive: the other top folders' starts first, the mount's
      // own, and those of My Drive last.
      {{"A", "B"},
       {"/My Drive", "/S/A", "/A", "/My Drive/A", "/My Drive/A/B", "/My Drive/B"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chain.front() + "/" + c.chain.back());
    fm.clear();
    tryChain(c.chain, {m});
    std::vector<std::string> tested;
    for (const std::string& path : c.tested) {
      tested.push_back(at + path);
    }
    EXPECT_EQ(fm.tested, tested);
    EXPECT_EQ(fm.listed, c.listed ? std::vector<std::string>{at} : std::vector<std::string>{});
  }
}

TEST_F(ChainMatchingTest, OneTitleChainsUseMyDriveOnlyWhenTheyNameIt) {
  const FileURL m = mount("m");
  home.makeFolder("m/Mon Drive/inside");
  home.makeFolder("m/Shared drives/Team");
  EXPECT_EQ(tryChain({"Team"}, {m}), home.url("m/Shared drives/Team"));
  EXPECT_EQ(tryChain({"Elsewhere"}, {m}), std::nullopt);  // My Drive exists, but is no stand-in
  EXPECT_EQ(tryChain({"My Drive"}, {m}), home.url("m/Mon Drive"));
  EXPECT_EQ(tryChain({std::string("My") + kNbsp + "Drive"}, {m}), home.url("m/Mon Drive"));
  EXPECT_EQ(tryChain({"Mon Drive"}, {m}), home.url("m/Mon Drive"));
  EXPECT_EQ(tryChain({"my drive"}, {m}), std::nullopt);
  EXPECT_EQ(best, std::nullopt);  // a one-title chain never records anything

  // A folder named by the title itself, no-break space included, comes before the stand-in when
  // it is the mount's own; one below another subfolder comes after it.
  const std::string nbspName = std::string("My") + kNbsp + "Drive";
  home.makeFolder("m/Shared drives/" + nbspName);
  EXPECT_EQ(tryChain({nbspName}, {m}), home.url("m/Mon Drive"));
  home.makeFolder("m/" + nbspName);
  EXPECT_EQ(tryChain({nbspName}, {m}), home.url("m/" + nbspName));
}

TEST_F(ChainMatchingTest, NoBreakSpacesAfterTheFirstTitleStay) {
  const FileURL m = mount("m");
  home.makeFolder("m/My Drive/A B");
  EXPECT_EQ(tryChain({"My Drive", std::string("A") + kNbsp + "B"}, {m}), std::nullopt);
  EXPECT_EQ(tryChain({"My Drive", "A B"}, {m}), home.url("m/My Drive/A B"));
}

TEST_F(ChainMatchingTest, EarlyStopsRecordTheDeepestFolderReached) {
  const FileURL m = mount("m");
  home.makeFolder("m/My Drive/A");
  EXPECT_EQ(tryChain({"X", "A", "B"}, {m}), std::nullopt);
  EXPECT_EQ(best, record("m/My Drive/A", 1));

  best = record("m", 0);  // a shallower record gives way
  tryChain({"X", "A", "B"}, {m});
  EXPECT_EQ(best, record("m/My Drive/A", 1));

  best = record("m", 1);  // an equal one stays
  tryChain({"X", "A", "B"}, {m});
  EXPECT_EQ(best, record("m", 1));
}

TEST_F(ChainMatchingTest, TheBareMyDriveFolderIsNeverRecorded) {
  const FileURL m = mount("m");
  home.makeFolder("m/My Drive/Other");
  EXPECT_EQ(tryChain({"X", "A"}, {m}), std::nullopt);
  EXPECT_EQ(best, std::nullopt);
  // "My Drive" as first title: the mount-level start folder is the My Drive folder too.
  EXPECT_EQ(tryChain({"My Drive", "A"}, {m}), std::nullopt);
  EXPECT_EQ(best, std::nullopt);
}

TEST_F(ChainMatchingTest, OtherStartFoldersAreRecordedAtDepthZero) {
  const FileURL m = mount("m");
  home.makeFolder("m/S/X");
  home.makeFolder("m/X");
  EXPECT_EQ(tryChain({"X", "A"}, {m}), std::nullopt);
  EXPECT_EQ(best, record("m/S/X", 0));  // the first of two equal walks
}

TEST_F(ChainMatchingTest, TiesGoToTheFirstWalkAndCompleteWalksWinAtOnce) {
  const FileURL m1 = mount("m1");
  const FileURL m2 = mount("m2");
  home.makeFolder("m1/S/P/Q");
  home.makeFolder("m2/S/P/Q");
  EXPECT_EQ(tryChain({"P", "Q", "R"}, {m1, m2}), std::nullopt);
  EXPECT_EQ(best, record("m1/S/P/Q", 1));

  home.makeFolder("m2/S/P/Q/R");
  EXPECT_EQ(tryChain({"P", "Q", "R"}, {m1, m2}), home.url("m2/S/P/Q/R"));
  EXPECT_EQ(best, record("m1/S/P/Q", 1));  // the first mount's record stays

  home.makeFolder("m1/P/Q/R");
  fm.clear();
  EXPECT_EQ(tryChain({"P", "Q", "R"}, {m1, m2}), home.url("m1/P/Q/R"));
  EXPECT_FALSE(fm.touched(home.at("m2")));  // nothing after a complete walk is looked at
}

TEST_F(ChainMatchingTest, FilesAreNeitherStartFoldersNorSteps) {
  const FileURL m = mount("m");
  home.makeFile("m/S/P");
  home.makeFolder("m/T/P");
  home.makeFile("m/T/P/Q");
  EXPECT_EQ(tryChain({"P", "Q"}, {m}), std::nullopt);
  EXPECT_EQ(best, record("m/T/P", 0));
}

TEST_F(ChainMatchingTest, DotTitlesNeverNameAFolder) {
  const FileURL m = mount("m");
  home.makeFolder("m/My Drive/A/B");
  struct Case {
    const char* name;
    std::vector<std::string> chain;
    std::optional<std::string> found;
    std::optional<BestMatch> best;
  } cases[] = {
      {"parent of the mount", {".."}, std::nullopt, std::nullopt},
      {"each subfolder itself", {"."}, std::nullopt, std::nullopt},
      {"empty title", {""}, std::nullopt, std::nullopt},
      {"climb back to My Drive", {"A", ".."}, std::nullopt, record("m/My Drive/A", 0)},
      {"stay in place mid-chain", {"A", ".", "B"}, std::nullopt, record("m/My Drive/A", 0)},
      {"empty last title", {"My Drive", "A", ""}, std::nullopt, record("m/My Drive/A", 1)},
      {"My Drive stand-in for a dot top title", {"..", "A", "B"}, "m/My Drive/A/B", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    best.reset();
    const auto found = tryChain(c.chain, {m});
    EXPECT_EQ(found, c.found ? std::optional(home.url(*c.found)) : std::nullopt);
    EXPECT_EQ(best, c.best);
  }
}

}  // namespace
}  // namespace quillane
