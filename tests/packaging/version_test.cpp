// The version is set once, in CMake's project(); every file that states it again must agree: the
// Debian changelog (the package's version), the AppStream metainfo's newest release, and each
// browser extension manifest.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

const std::string kSource = QUILLANE_SOURCE_DIR;

// The first submatch of `pattern` in the file, or nothing when the file has no match.
std::optional<std::string> firstMatch(const std::string& path, const std::string& pattern) {
  const std::string text = testing::readFile(path);
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern))) {
    return std::nullopt;
  }
  return match[1].str();
}

TEST(VersionTest, DebianChangelogStatesTheProjectVersion) {
  // The newest entry comes first; a Debian revision after the last "-" is the package's own.
  const auto version =
      firstMatch(kSource + "/debian/changelog", R"re(^quillane \(([^)-]+)(-[^)]*)?\))re");
  ASSERT_TRUE(version) << "no version in the changelog's first line";
  EXPECT_EQ(*version, QUILLANE_VERSION);
}

TEST(VersionTest, MetainfoNewestReleaseIsTheProjectVersion) {
  const auto version = firstMatch(kSource + "/packaging/linux/org.quillane.Quillane.metainfo.xml",
                                  R"re(<release version="([^"]+)")re");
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
    const auto version = firstMatch(manifest, R"re("version"\s*:\s*"([^"]*)")re");
    ASSERT_TRUE(version) << manifest << " states no version";
    EXPECT_EQ(*version, QUILLANE_VERSION) << manifest;
  }
}

}  // namespace
}  // namespace quillane
