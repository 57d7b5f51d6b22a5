// make_sample_home HOME: fills the empty folder HOME with the sample drives, then prints one
// line per sample link: what it shows, a tab, the link.

#include <cstdio>
#include <exception>

#include "tests/support/sample_home.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s HOME\n", argv[0]);
    return 2;
  }
  try {
    quillane::testing::makeSampleHome(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_sample_home: %s\n", error.what());
    return 1;
  }
  for (const auto& sample : quillane::testing::sampleLinks()) {
    std::printf("%s\t%s\n", sample.what.c_str(), sample.link.c_str());
  }
  return 0;
}
