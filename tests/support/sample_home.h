// A sample home folder with two signed-in accounts, their metadata databases and their drive
// mounts, laid out so that every outcome of resolution has a link that reaches it. The demo and
// the end-to-end tests share it.
#pragma once

#include <string>
#include <vector>

namespace quillane::testing {

struct SampleLink {
  std::string what;  // what the link shows, in a few words
  std::string link;
};

// Builds the sample under `home` (an existing, empty folder).
void makeSampleHome(const std::string& home);

// One link per outcome, in the order the demo shows them.
std::vector<SampleLink> sampleLinks();

}  // namespace quillane::testing
