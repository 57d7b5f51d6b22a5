// RecordingFileSystem: a decorator over the real file system that logs every request, so that
// a test can assert what was touched and what was not ("the second mount is not probed", "no
// database file is tested"). It can also report a home folder of the test's choosing.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quillane::testing {

// The real file system, reporting `home` as the home folder, held by a decorator that forwards to
// it: a base of its own, listed before ForwardingFileSystem, so that it is built first.
struct RealFileSystemHolder {
  RealFileSystem real;
};

class RecordingFileSystem final : private RealFileSystemHolder, public ForwardingFileSystem {
 public:
  explicit RecordingFileSystem(FileURL home)
      : RealFileSystemHolder{RealFileSystem(std::move(home))}, ForwardingFileSystem(real) {}

  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const override {
    listed.push_back(folder.path());
    return base().contentsOfDirectory(folder);
  }
  FileKind kindOf(const std::string& path) const override {
    tested.push_back(path);
    return base().kindOf(path);
  }
  std::optional<ResourceValues> resourceValues(const FileURL& url) const override {
    tested.push_back(url.path());
    return base().resourceValues(url);
  }
  // The walk's requests, each as the path that it asks about.
  std::optional<HeldFolder> holdFolder(const FileURL& url) const override {
    tested.push_back(url.path());
    return base().holdFolder(url);
  }
  std::optional<HeldFolder> holdFolderIn(const HeldFolder& parent,
                                         std::string_view name) const override {
    tested.push_back(parent.url().appendingPathComponent(name).path());
    return base().holdFolderIn(parent, name);
  }
  bool existsIn(const HeldFolder& parent, std::string_view name) const override {
    tested.push_back(parent.url().appendingPathComponent(name).path());
    return base().existsIn(parent, name);
  }

  // Whether any request named `path` or a location below it.
  bool touched(const std::string& path) const {
    const auto within = [&](const std::string& p) {
      return p == path || p.starts_with(path + "/");
    };
    return std::any_of(listed.begin(), listed.end(), within) ||
           std::any_of(tested.begin(), tested.end(), within);
  }

  // Whether any request named a location below `path` (not `path` itself): a mount probed or
  // searched, beyond the stat that confirms it as a mount.
  bool touchedInside(const std::string& path) const {
    const auto within = [&](const std::string& p) { return p.starts_with(path + "/"); };
    return std::any_of(listed.begin(), listed.end(), within) ||
           std::any_of(tested.begin(), tested.end(), within);
  }

  void clear() const {
    listed.clear();
    tested.clear();
  }

  // Folders listed and paths tested, in request order.
  mutable std::vector<std::string> listed;
  mutable std::vector<std::string> tested;
};

}  // namespace quillane::testing
