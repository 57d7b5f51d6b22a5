// A FileSystem through which every answered request is progress of the disk work that makes it
// (DiskDeadline::progress): a drive that answers slowly, or a walk that asks many folders, is
// still answering, and only a drive that stops answering lets the deadline pass. Each call of
// the wrapped file system is one sign, given once it returns, whatever it answered (a missing
// folder is an answer too).
#pragma once

#include "app/disk_deadline.h"
#include "platform/file_system.h"

namespace quillane {

class AnsweredRequestsAreProgress final : public ForwardingFileSystem {
 public:
  // `base` must outlive this file system.
  explicit AnsweredRequestsAreProgress(const FileSystem& base) : ForwardingFileSystem(base) {}

  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const override {
    return answered(base().contentsOfDirectory(folder));
  }
  FileKind kindOf(const std::string& path) const override { return answered(base().kindOf(path)); }
  std::optional<ResourceValues> resourceValues(const FileURL& url) const override {
    return answered(base().resourceValues(url));
  }
  std::optional<HeldFolder> holdFolder(const FileURL& url) const override {
    return answered(base().holdFolder(url));
  }
  std::optional<HeldFolder> holdFolderIn(const HeldFolder& parent,
                                         std::string_view name) const override {
    return answered(base().holdFolderIn(parent, name));
  }
  bool existsIn(const HeldFolder& parent, std::string_view name) const override {
    return answered(base().existsIn(parent, name));
  }
  FileURL realLocation(const HeldFolder& folder) const override {
    return answered(base().realLocation(folder));
  }
  std::optional<bool> isPackage(const FileURL& url) const override {
    return answered(base().isPackage(url));
  }

 private:
  template <typename Answer>
  static Answer answered(Answer answer) {
    DiskDeadline::progress();
    return answer;
  }
};

}  // namespace quillane
