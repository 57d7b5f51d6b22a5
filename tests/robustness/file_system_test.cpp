// Folders that cannot be read, links that loop, a mount that goes away during the walk, very
// wide folders and names that the terminal form must escape.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "resolver/drive_resolver.h"
#include "tests/robustness/drive_home.h"
#include "tests/support/recording_file_system.h"

namespace quillane::testing {
namespace {

namespace fs = std::filesystem;

const std::string kMyDrive = DriveHome::kMyDrive;

// My Drive / A / B in the database and on disk; B is the item asked for.
void writeChain(const DriveHome& home) {
  DriveFsDatabase db;
  db.folder(1, "top", "My Drive").folder(2, "a", "A", 1).folder(3, "target", "B", 2);
  home.writeDatabase("acct", db);
  fs::create_directories(home.at(kMyDrive + "/A/B"));
}

struct LockedLevel {
  const char* name;
  std::string path;
  std::function<std::string(const DriveHome&)> expected;
  // 000 locks everything; 0644 lets the folder be listed but nothing in it be reached.
  mode_t mode = 0;
};

std::vector<LockedLevel> lockedLevels() {
  const std::string driveFs = "Library/Application Support/Google/DriveFS";
  const auto notOnDisk = [](const DriveHome&) { return notOnDiskLine({"My Drive", "A", "B"}); };
  const auto notInDatabase = [](const DriveHome&) { return notInDatabaseLine(); };
  const auto driveNotRunning = [](const DriveHome&) { return driveNotRunningLine(); };
  return {
      {"Library", "Library", driveNotRunning},
      {"CloudStorage", "Library/CloudStorage", driveNotRunning},
      // The mount is listed as a folder, yet a stat of it fails: no mount can be reached.
      {"CloudStorageListableOnly", "Library/CloudStorage", driveNotRunning, 0644},
      {"Mount", DriveHome::kMount, notOnDisk},
      {"MyDrive", kMyDrive, notOnDisk},
      {"FolderOnThePath", kMyDrive + "/A",
       [](const DriveHome& home) { return openLine(home.at(kMyDrive + "/A")); }},
      {"TheItemItself", kMyDrive + "/A/B",
       [](const DriveHome& home) { return openLine(home.at(kMyDrive + "/A/B")); }},
      {"DriveFs", driveFs, notInDatabase},
      {"Account", driveFs + "/acct", notInDatabase},
      {"DatabaseFile", driveFs + "/acct/metadata_sqlite_db", notInDatabase},
  };
}

class UnreadableLevelTest : public ::testing::TestWithParam<LockedLevel> {};

// Runs as an unprivileged user (see DriveHome::run), since mode 000 does not stop root.
TEST_P(UnreadableLevelTest, EndsWithTheOutcomeOfWhatCanStillBeRead) {
  DriveHome home;
  writeChain(home);
  const auto before = home.snapshot();
  ASSERT_EQ(chmod(home.at(GetParam().path).c_str(), GetParam().mode), 0);

  const ProcessResult run = home.run({"tessaline://open?id=target"}, /*unprivileged=*/true);

  chmod(home.at(GetParam().path).c_str(), 0755);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, GetParam().expected(home));
  EXPECT_EQ(home.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(FileSystem, UnreadableLevelTest, ::testing::ValuesIn(lockedLevels()),
                         [](const auto& info) { return std::string(info.param.name); });

// A mount that is a link to the folder of mounts, a subfolder that links back to its mount, a
// folder that links to its parent and two links that point at each other: every walk ends, and
// the item opens at its real place.
TEST(SymlinkLoopTest, WalksEndAndTheRealPlaceOpens) {
  DriveHome home;
  writeChain(home);
  fs::create_directory_symlink(".", home.at("Library/CloudStorage/GoogleDrive-0loop"));
  fs::create_directory_symlink(".", home.at(std::string(DriveHome::kMount) + "/back"));
  fs::create_directory_symlink("..", home.at(kMyDrive + "/A/up"));
  fs::create_symlink("c2", home.at(std::string(DriveHome::kMount) + "/c1"));
  fs::create_symlink("c1", home.at(std::string(DriveHome::kMount) + "/c2"));
  const auto before = home.snapshot();

  const ProcessResult run = home.run({"tessaline://open?id=target", "tessaline://open?id=root"});

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, openLine(home.at(kMyDrive + "/A/B")) + openLine(home.at(kMyDrive)));
  EXPECT_EQ(home.snapshot(), before);
}

// A file manager that moves the mount away right after a chosen request, as when the user
// signs out of an account in the middle of a walk.
class VanishingFileSystem final : public ForwardingFileSystem {
 public:
  // `base` must outlive it.
  VanishingFileSystem(const FileSystem& base, const DriveHome& home, std::string trigger)
      : ForwardingFileSystem(base), home_(home), trigger_(std::move(trigger)) {}

  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const override {
    auto entries = base().contentsOfDirectory(folder);
    after(folder.path());
    return entries;
  }
  FileKind kindOf(const std::string& path) const override {
    const FileKind kind = base().kindOf(path);
    after(path);
    return kind;
  }
  std::optional<HeldFolder> holdFolder(const FileURL& url) const override {
    std::optional<HeldFolder> held = base().holdFolder(url);
    after(url.path());
    return held;
  }
  std::optional<HeldFolder> holdFolderIn(const HeldFolder& parent,
                                         std::string_view name) const override {
    std::optional<HeldFolder> held = base().holdFolderIn(parent, name);
    after(parent.url().appendingPathComponent(name).path());
    return held;
  }

 private:
  void after(const std::string& path) const {
    if (!gone_ && path == home_.at(trigger_)) {
      fs::rename(home_.at(DriveHome::kMount), home_.at("Library/gone"));
      gone_ = true;
    }
  }
  const DriveHome& home_;
  std::string trigger_;
  mutable bool gone_ = false;
};

TEST(VanishingMountTest, EachMomentGivesADefinedResult) {
  const struct {
    std::string trigger;  // the request after which the mount is gone
    std::function<ResolveResult(const DriveHome&)> expected;
  } cases[] = {
      // Confirmed as a mount, then gone: no start folder exists any more.
      {DriveHome::kMount,
       [](const DriveHome&) {
         return ResolveResult::notOnDisk({"My Drive", "A", "B"});
       }},
      // Gone once A was reached: the walk holds A wherever it went, and finds B in it, named
      // as it was reached.
      {kMyDrive + "/A",
       [](const DriveHome& home) {
         return ResolveResult::exact(FileURL(home.at(kMyDrive + "/A/B"), true));
       }},
  };
  for (const auto& c : cases) {
    DriveHome home;
    writeChain(home);
    const RealFileSystem real(home.dir().url());
    const VanishingFileSystem fm(real, home, c.trigger);
    EXPECT_EQ(DriveResolver(fm).resolve("target"), c.expected(home)) << c.trigger;
  }
}

TEST(WideMountTest, TenThousandSubfoldersBesideMyDrive) {
  DriveHome home;
  writeChain(home);
  for (int i = 0; i < 10'000; ++i) {
    fs::create_directory(home.at(std::string(DriveHome::kMount) + "/Dossier " + std::to_string(i)));
  }
  fs::create_directories(home.at(std::string(DriveHome::kMount) + "/Dossier 9999/My Drive"));
  const auto before = home.snapshot();

  const ProcessResult run = home.run({"tessaline://open?id=target"});

  // "Dossier 9999/My Drive" is a start folder too, but it holds no A: the walk goes on to
  // the mount's own My Drive.
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, openLine(home.at(kMyDrive + "/A/B")));
  EXPECT_EQ(home.snapshot(), before);
}

TEST(EscapedNameTest, MountNamesWithNewlineTabAndBackslash) {
  for (const std::string name : {"GoogleDrive-a\nb", "GoogleDrive-a\tb", "GoogleDrive-a\\nb"}) {
    ScratchDir home;
    home.makeFolder("Library/CloudStorage/" + name + "/My Drive");
    const ProcessResult run = runProcess(QUILLANE_EXECUTABLE, {"tessaline://open?id=root"},
                                         {{"HOME", home.path()}, {"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, openLine(home.at("Library/CloudStorage/" + name + "/My Drive")));
  }
}

}  // namespace
}  // namespace quillane::testing
