// A FileManager whose resource values come from Foundation: on macOS the NSURL keys
// NSURLIsDirectoryKey, NSURLIsPackageKey and NSURLIsApplicationKey, read in one request, so that
// every kind of package Finder knows (bundles, documents saved as folders, applications) is
// revealed rather than opened. Everything else is the wrapped file manager's.
//
// GNUstep's NSURL answers no resource values (getResourceValue:forKey:error: says NO for every key
// and resourceValuesForKeys:error: is missing), so there the wrapped file manager's own resource
// values serve.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_manager.h"

namespace quillane {

class AppKitFileManager final : public FileManager {
 public:
  // `base` must outlive this file manager.
  explicit AppKitFileManager(const FileManager& base) : base_(base) {}

  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const override {
    return base_.contentsOfDirectory(folder);
  }
  bool fileExistsAtPath(const std::string& path) const override {
    return base_.fileExistsAtPath(path);
  }
  bool fileExistsAtPath(const std::string& path, bool* isDirectory) const override {
    return base_.fileExistsAtPath(path, isDirectory);
  }
  bool regularFileExistsAtPath(const std::string& path) const override {
    return base_.regularFileExistsAtPath(path);
  }
  // The values of `url` with symbolic links followed, or nothing when they cannot be read (the
  // location is gone, or cannot be reached).
  std::optional<ResourceValues> resourceValues(const FileURL& url) const override;
  FileURL homeDirectoryForCurrentUser() const override {
    return base_.homeDirectoryForCurrentUser();
  }

 private:
  const FileManager& base_;
};

}  // namespace quillane
