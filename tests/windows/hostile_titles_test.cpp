// Titles that Windows would rewrite, walked on a real folder tree under Win32: each must find
// nothing rather than another entry. The tree holds the entries that Win32's own rewriting would
// reach (the parent, a sibling without the trailing dot, a folder in another shared drive, the
// entry in another case), so a title that leaks through is found and the test fails.

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/exact_paths_windows.h"
#include "platform/file_system.h"
#include "platform/wide_strings.h"
#include "resolver/drive_resolver.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::ScratchDir;

class HostileTitlesTest : public ::testing::Test {
 protected:
  HostileTitlesTest() : fs(home.url()) {
    for (const char* folder : {"G/My Drive/Projets/Budget", "G/My Drive/Projets/Photos",
                               "G/My Drive/Projets/Dossier/Sous", "G/My Drive/Projets/v1.2 final",
                               "G/My Drive/Projets/ Notes", "G/My Drive/Projets/\xC3\x89t\xC3\xA9",
                               "G/Shared drives/Finance/Bilan secret"}) {
      home.makeFolder(folder);
    }
    home.makeFile("G/My Drive/Projets/Budget/plan.txt", "x");
  }

  ScratchDir home;
  RealFileSystem fs;
};

struct Title {
  const char* title;
  // What a listing of Projets holds under this exact name: only the rows that are real folders.
  bool onDisk;
};

// Each forbidden character, each rewriting that Win32 does, and names that look odd but are kept.
constexpr Title kTitles[] = {
    {"..\\..\\Shared drives\\Finance\\Bilan secret", false},  // steps out to another drive
    {"..\\Projets\\Budget", false},
    {"Dossier\\Sous", false},  // another item's path
    {"Dossier:Sous", false},   // a "/" of a title, as the core writes it; also a stream name
    {"..", false},
    {".", false},
    {"...", false},      // its parent, once the dots are dropped
    {"Budget.", false},  // the sibling "Budget"
    {"Budget ", false},
    {"Budget. . ", false},
    {"photos", false},  // "Photos" in another case
    {"PHOTOS", false},
    {"Budget<", false},
    {"Budget>", false},
    {"\"Budget\"", false},
    {"Budget|", false},
    {"Budge?", false},  // a wildcard matching "Budget"
    {"Bud*", false},
    {"Bud\x01get", false},
    {"Budget\t", false},
    {"NUL", false},  // a device in every folder
    {"con.txt", false},
    {"COM1", false},
    {"LPT\xC2\xB9", false},  // LPT with a superscript one
    {"Budget", true},
    {"Photos", true},
    {"v1.2 final", true},  // a dot inside a name is kept
    {" Notes", true},      // so is a leading space
    {"\xC3\x89t\xC3\xA9", true},
};

TEST_F(HostileTitlesTest, ATitleNamesExactlyItsEntryOrNothing) {
  const FileURL projets = home.url("G/My Drive/Projets");
  const std::optional<HeldFolder> held = fs.holdFolder(projets);
  ASSERT_TRUE(held);
  for (const Title& row : kTitles) {
    const FileURL url = projets.appendingPathComponent(row.title, true);
    EXPECT_EQ(fs.kindOf(url.path()), row.onDisk ? FileKind::folder : FileKind::missing)
        << row.title;
    EXPECT_EQ(fs.resourceValues(url).has_value(), row.onDisk) << row.title;
    EXPECT_EQ(fs.contentsOfDirectory(url).has_value(), row.onDisk) << row.title;
    // The walk by held folders keeps the same rule, by path and asked of the folder above.
    const std::optional<HeldFolder> inProjets = fs.holdFolderIn(*held, row.title);
    EXPECT_EQ(inProjets.has_value(), row.onDisk) << row.title;
    EXPECT_EQ(fs.holdFolder(url).has_value(), row.onDisk) << row.title;
    EXPECT_EQ(fs.existsIn(*held, row.title), row.onDisk) << row.title;
    if (inProjets) {
      EXPECT_EQ(inProjets->url(), url) << row.title;
      EXPECT_EQ(fs.realLocation(*inProjets), url) << row.title;
    } else {
      // Below a refused title nothing is found either, a file included.
      EXPECT_FALSE(fs.exists(url.appendingPathComponent("plan.txt").path())) << row.title;
    }
  }
  EXPECT_TRUE(fs.exists(home.at("G/My Drive/Projets/Budget/plan.txt")));
  // A file is there but is no folder to hold; its name is checked as a folder's is.
  const std::optional<HeldFolder> budget = fs.holdFolderIn(*held, "Budget");
  ASSERT_TRUE(budget);
  EXPECT_FALSE(fs.holdFolderIn(*budget, "plan.txt"));
  EXPECT_TRUE(fs.existsIn(*budget, "plan.txt"));
  for (const char* other : {"PLAN.TXT", "plan.txt.", "plan.txt ", "plan.tx?"}) {
    EXPECT_FALSE(fs.existsIn(*budget, other)) << other;
  }
}

TEST_F(HostileTitlesTest, AChainWithAHostileTitleStopsAtTheFolderAboveIt) {
  const FileURL mount = home.url("G");
  for (const Title& row : kTitles) {
    std::optional<BestMatch> best;
    const std::optional<FileURL> found =
        DriveResolver(fs).tryChain({"My Drive", "Projets", row.title}, {mount}, best);
    if (row.onDisk) {
      EXPECT_EQ(found, home.url(std::string("G/My Drive/Projets/") + row.title)) << row.title;
      continue;
    }
    EXPECT_EQ(found, std::nullopt) << row.title;
    ASSERT_TRUE(best) << row.title;
    EXPECT_EQ(best->url, home.url("G/My Drive/Projets")) << row.title;
  }
}

// A folder that holds "Photos" (a folder) and "photos" (a file): the one that
// QUILLANE_TWINS_FOLDER names (scripts/test-windows makes it from the Linux side, as Wine's own
// calls match names in any case and cannot make the second), else one made here when the volume
// keeps the two apart.
std::optional<std::string> twinsFolder(const ScratchDir& home) {
  wchar_t given[1024] = {};
  if (const DWORD length = GetEnvironmentVariableW(L"QUILLANE_TWINS_FOLDER", given, 1024);
      length > 0 && length < 1024) {
    return windows::corePath(given);
  }
  if (!home.keepsApart("Photos", "photos")) {
    return std::nullopt;
  }
  home.makeFolder("G/Twins/Photos");
  home.makeFile("G/Twins/photos", "");
  return home.at("G/Twins");
}

TEST_F(HostileTitlesTest, BothSpellingsInOneFolderFindTheExactOne) {
  const std::optional<std::string> twins = twinsFolder(home);
  if (!twins) {
    GTEST_SKIP() << "this volume keeps one entry for names that differ by case alone";
  }
  EXPECT_EQ(fs.kindOf(*twins + "/Photos"), FileKind::folder);
  EXPECT_EQ(fs.kindOf(*twins + "/photos"), FileKind::regularFile);
  EXPECT_EQ(fs.kindOf(*twins + "/PHOTOS"), FileKind::missing);
  EXPECT_EQ(fs.contentsOfDirectory(FileURL(*twins + "/Photos", true)).has_value(), true);
  EXPECT_EQ(fs.contentsOfDirectory(FileURL(*twins + "/photos", true)).has_value(), false);
  const std::optional<HeldFolder> held = fs.holdFolder(FileURL(*twins, true));
  ASSERT_TRUE(held);
  EXPECT_TRUE(fs.holdFolderIn(*held, "Photos"));
  EXPECT_FALSE(fs.holdFolderIn(*held, "photos"));  // the file, though a folder matches by case
  EXPECT_FALSE(fs.holdFolderIn(*held, "PHOTOS"));
  EXPECT_TRUE(fs.existsIn(*held, "photos"));
  EXPECT_FALSE(fs.existsIn(*held, "PHOTOS"));
}

TEST(ExactWindowsPathTest, RootsAndComponentsInTheExtendedForm) {
  struct Case {
    const char* core;
    std::optional<std::wstring> windows;
  } cases[] = {
      {"G:", L"\\\\?\\G:\\"},
      {"G:/My Drive/Projets", L"\\\\?\\G:\\My Drive\\Projets"},
      {"//server/share", L"\\\\?\\UNC\\server\\share"},
      {"//server/share/Drive", L"\\\\?\\UNC\\server\\share\\Drive"},
      {"G:/My Drive/Budget.", std::nullopt},
      {"G:/My Drive//Budget", std::nullopt},  // an empty component
      {"G:/a:b", std::nullopt},
      {"//server", std::nullopt},
      {"/home/zoe", std::nullopt},  // no drive or share: nothing on a Windows volume
      {"My Drive", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows::exactWindowsPath(c.core), c.windows) << c.core;
  }
}

}  // namespace
}  // namespace quillane
