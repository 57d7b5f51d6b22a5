// The version is set once, in CMake's project(); every file that states it again must agree: the
// Debian changelog (the package's version), the AppStream metainfo's newest release, and each
// browser extension manifest.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

const std::string kSource = QUILLANE_SOURCE_DIR;

// The quoted text that follows the first `marker` in `text` past blanks and a ":" (as in
// `"version": "1.0"` or `version="1.0"`), or nothing when there is none.
std::optional<std::string> quotedAfter(const std::string& text, const std::string& marker) {
  auto at = text.find(marker);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  at = text.find_first_not_of(" \t\n:=", at + marker.size());
  if (at == std::string::npos || text[at] != '"') {
    return std::nullopt;
  }
  const auto end = text.find('"', at + 1);
  if (end == std::string::npos) {
    return std::nullopt;
  }
  return text.substr(at + 1, end - at - 1);
}

TEST(VersionTest, DebianChangelogStatesTheProjectVersion) {
  // The newest entry comes first: "quillane (VERSION) ...". A Debian revision after the last "-"
  // is the package's own.
  const std::string changelog = testing::readFile(kSource + "/debian/changelog");
  const std::string head = "quillane (";
  ASSERT_EQ(changelog.rfind(head, 0), 0u) << "the changelog does not begin with an entry";
  std::string version = changelog.substr(head.size(), changelog.find(')') - head.size());
  if (const auto dash = version.rfind('-'); dash != std::string::npos) {
    version.resize(dash);
  }
  EXPECT_EQ(version, QUILLANE_VERSION);
}

TEST(VersionTest, MetainfoNewestReleaseIsTheProjectVersion) {
  const auto version = quotedAfter(
      testing::readFile(kSource + "/packaging/linux/org.quillane.Quillane.metainfo.xml"),
      "<release version");
  ASSERT_TRUE(version) << "no release in the metainfo";
  EXPECT_EQ(*version, QUILLANE_VERSION);
}

TEST(VersionTest, EveryExtensionManifestStatesTheProjectVersion) {
  std::vector<std::string> manifests;
  for (auto it = std::filesystem::recursive_directory_iterator(kSource + "/extension");
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && name == "node_modules") {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && name.starts_with("manifest") && name.ends_with(".json")) {
      manifests.push_back(it->path().string());
    }
  }
  ASSERT_FALSE(manifests.empty()) << "no extension manifest found";
  for (const std::string& manifest : manifests) {
    const auto version = quotedAfter(testing::readFile(manifest), "\"version\"");
    ASSERT_TRUE(version) << manifest << " states no version";
    EXPECT_EQ(*version, QUILLANE_VERSION) << manifest;
  }
}

}  // namespace
}  // namespace quillane
