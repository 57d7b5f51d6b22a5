// Fuzz target for drive resolution: builds a small random drive from the input (one or two
// account databases, one or two mounts with folders, files and links) in a scratch home, and
// resolves an identifier on it.
//
// Titles come from a pool that holds the awkward cases (empty, ".", "..", "/", My Drive with a
// no-break space, NFC and NFD forms, ill-formed UTF-8, control characters, long names) and from
// the input itself. Besides running under the sanitizers, it checks:
//   - a folder result (exact, partial) is an existing folder, and a file result an existing
//     entry, inside one of the home's drive mounts, with no "." or ".." component;
//   - "not on disk" carries at least one title;
//   - resolving twice gives the same result (nothing is kept between calls);
//   - every file in the account folders is byte for byte what it was, and no file is added
//     (not even the -wal and -shm files that a reader of a WAL database could leave).

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_manager.h"
#include "resolver/drive_resolver.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/recording_file_manager.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace quillane;
namespace fs = std::filesystem;

const std::string kDriveFs = "Library/Application Support/Google/DriveFS/";
const std::string kCloudStorage = "Library/CloudStorage/";

const std::array<std::string, 20> kTitles = {"My Drive",
                                             "Mon Drive",
                                             "My\xC2\xA0"
                                             "Drive",
                                             "A",
                                             "B",
                                             "C",
                                             "",
                                             ".",
                                             "..",
                                             "Q1/Q2",
                                             "Q1:Q2",
                                             "caf\xC3\xA9",
                                             "cafe\xCC\x81",
                                             "bad\xFF\xFE",
                                             "tab\there",
                                             "line\nfeed",
                                             std::string(300, 'x'),
                                             "Shared drives",
                                             ".hidden",
                                             "Computers"};

const std::array<std::string, 5> kIds = {"root", "A1", "B2", "C3", "D4"};

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

std::string title(FuzzedDataProvider& input) {
  if (input.ConsumeIntegralInRange(0, 7) == 0) {
    return input.ConsumeRandomLengthString(40);
  }
  return kTitles[input.ConsumeIntegralInRange<size_t>(0, kTitles.size() - 1)];
}

// Whether a title may become a name on disk here: the fixture itself never climbs out.
bool makeable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

void writeDatabase(FuzzedDataProvider& input, const std::string& path) {
  switch (input.ConsumeIntegralInRange(0, 10)) {
    case 0:  // not a database at all
      std::ofstream(path, std::ios::binary) << input.ConsumeRandomLengthString(200);
      return;
    case 1:  // a folder where the file should be
      fs::create_directories(path);
      return;
    case 2:  // no database in this account
      return;
    case 3:  // a FIFO, which an open for reading would wait on for ever
      mkfifo(path.c_str(), 0644);
      return;
    default:
      break;
  }
  testing::DriveFsDatabase db;
  const int count = input.ConsumeIntegralInRange(1, 10);
  std::set<std::pair<int, int>> links;
  for (int stableId = 1; stableId <= count; ++stableId) {
    testing::DriveFsItem item;
    item.stableId = stableId;
    item.id = kIds[input.ConsumeIntegralInRange<size_t>(0, kIds.size() - 1)];
    item.trashed = input.ConsumeIntegralInRange(0, 5) == 0 ? 1 : 0;
    item.isFolder = input.ConsumeIntegralInRange(0, 3) == 0 ? 0 : 1;
    if (input.ConsumeIntegralInRange(0, 9) != 0) {
      item.title = title(input);
    }
    db.item(item);
    for (int p = input.ConsumeIntegralInRange(0, 2); p > 0; --p) {
      const int parent = input.ConsumeIntegralInRange(1, count + 1);  // count + 1 has no row
      if (links.insert({stableId, parent}).second) {
        db.parent(stableId, parent);
      }
    }
  }
  try {
    db.write(path, {input.ConsumeBool(), input.ConsumeBool()});
  } catch (const std::exception&) {
    // A fixture SQLite refuses is simply a missing database.
  }
}

void makeMount(FuzzedDataProvider& input, const testing::ScratchDir& home,
               const std::string& mount) {
  home.makeFolder(mount);
  const int entries = input.ConsumeIntegralInRange(0, 12);
  for (int e = 0; e < entries; ++e) {
    std::string path = mount;
    bool ok = true;
    for (int depth = input.ConsumeIntegralInRange(1, 4); depth > 0 && ok; --depth) {
      const std::string name = title(input);
      ok = makeable(name);
      path += "/" + name;
    }
    if (!ok) {
      continue;
    }
    std::error_code ignored;
    switch (input.ConsumeIntegralInRange(0, 5)) {
      case 0:
        fs::create_directories(fs::path(home.at(path)).parent_path(), ignored);
        std::ofstream(home.at(path)) << "file";
        break;
      case 1:  // a link back to the mount: a loop for any walk that follows it
        fs::create_directories(fs::path(home.at(path)).parent_path(), ignored);
        fs::create_directory_symlink(home.at(mount), home.at(path), ignored);
        break;
      case 2:  // a broken link
        fs::create_directories(fs::path(home.at(path)).parent_path(), ignored);
        fs::create_symlink(home.at(path) + "-missing", home.at(path), ignored);
        break;
      default:
        fs::create_directories(home.at(path), ignored);
    }
  }
}

std::map<std::string, std::string> accountFiles(const testing::ScratchDir& home) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(home.at(kDriveFs), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_regular_file(ignored)) {
      files[it->path().string()] = testing::readFile(it->path().string());
    }
  }
  return files;
}

bool insideAMount(const testing::ScratchDir& home, const std::string& path) {
  if (!path.starts_with(home.at(kCloudStorage + "GoogleDrive-"))) {
    return false;
  }
  for (const auto& part : fs::path(path)) {
    if (part == "." || part == "..") {
      return false;
    }
  }
  return true;
}

void checkResult(const testing::ScratchDir& home, const ResolveResult& result) {
  bool isDirectory = false;
  if (const auto* exact = std::get_if<ResolveResult::Exact>(&result.value)) {
    require(insideAMount(home, exact->url.path()));
    require(RealFileManager().fileExistsAtPath(exact->url.path(), &isDirectory) && isDirectory);
  } else if (const auto* partial = std::get_if<ResolveResult::Partial>(&result.value)) {
    require(insideAMount(home, partial->url.path()));
    require(RealFileManager().fileExistsAtPath(partial->url.path(), &isDirectory) && isDirectory);
  } else if (const auto* file = std::get_if<ResolveResult::File>(&result.value)) {
    require(insideAMount(home, file->url.path()));
    require(RealFileManager().fileExistsAtPath(file->url.path()));
  } else if (const auto* notOnDisk = std::get_if<ResolveResult::NotOnDisk>(&result.value)) {
    require(!notOnDisk->titles.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const testing::ScratchDir home;
  const int accounts = input.ConsumeIntegralInRange(0, 2);
  for (int a = 0; a < accounts; ++a) {
    const std::string folder = home.makeFolder(kDriveFs + "account" + std::to_string(a));
    writeDatabase(input, folder + "/metadata_sqlite_db");
  }
  const int mounts = input.ConsumeIntegralInRange(0, 2);
  for (int m = 0; m < mounts; ++m) {
    makeMount(input, home, kCloudStorage + "GoogleDrive-" + std::string(1, char('a' + m)));
  }
  const std::string identifier =
      input.ConsumeBool() ? kIds[input.ConsumeIntegralInRange<size_t>(0, kIds.size() - 1)]
                          : input.ConsumeRandomLengthString(40);

  const auto before = accountFiles(home);
  testing::RecordingFileManager fm(home.url());
  const DriveResolver resolver(fm);
  const ResolveResult first = resolver.resolve(identifier);
  checkResult(home, first);
  require(resolver.resolve(identifier) == first);
  const auto after = accountFiles(home);
  require(after == before);
  return 0;
}
