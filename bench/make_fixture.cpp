// quillane_make_fixture: writes a large fixture home for the whole-process benchmarks.
//
//   quillane_make_fixture HOME [--items N] [--depth D] [--subfolders N] [--seed S]
//                              [--no-index] [--no-wal]
//
// Prints the fixture's description ("key=value" lines: the target ids and paths) and keeps a
// copy in HOME/.quillane-fixture, a hidden file that Quillane never reads. Exits 1 on failure.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/drive_fixture.h"

int main(int argc, char** argv) {
  using namespace quillane::bench;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s HOME [--items N] [--depth D] [--subfolders N] [--seed S] "
                 "[--no-index] [--no-wal]\n",
                 argv[0]);
    return 1;
  }
  const std::string home = argv[1];
  DriveFixtureOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    const bool hasValue = i + 1 < argc;
    if (flag == "--items" && hasValue) {
      options.items = std::atoll(argv[++i]);
    } else if (flag == "--depth" && hasValue) {
      options.targetDepth = std::atoi(argv[++i]);
    } else if (flag == "--subfolders" && hasValue) {
      options.mountSubfolders = std::atoi(argv[++i]);
    } else if (flag == "--seed" && hasValue) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (flag == "--no-index") {
      options.indexed = false;
    } else if (flag == "--no-wal") {
      options.wal = false;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", flag.c_str());
      return 1;
    }
  }
  if (options.targetDepth < 1 || options.targetDepth > 12 || options.items < 100) {
    std::fprintf(stderr, "depth must be 1 to 12 and items at least 100\n");
    return 1;
  }
  const auto fixture = makeDriveFixture(home, options);
  if (!fixture) {
    return 1;
  }
  const std::string description = describeFixture(*fixture);
  std::ofstream(home + "/.quillane-fixture") << description;
  std::fputs(description.c_str(), stdout);
  return 0;
}
