// FileSystem: the file-system services that drive resolution and the link handler read.
//
// The interface is narrow on purpose: a shallow listing, the kind of what stands at a path, the
// resource values that decide between opening and revealing a folder, and the user's home folder.
// Nothing here writes. RealFileSystem is the real one: POSIX in file_system.cpp, Win32 in
// platform/file_system_windows.cpp (which says what each rule becomes there); decorators and test
// fakes derive from ForwardingFileSystem and override only what they change.
//
// Threads: every call of one link's disk work comes from that link's disk worker (DiskDeadline),
// one worker at a time, so an implementation must be callable from a thread other than the main
// one; it is never called from two threads at once. An instance handed to the delegate must live
// until the process ends: a worker abandoned on a drive that does not answer may still call it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_url.h"

namespace quillane {

// One visible entry of a folder listing.
struct DirectoryEntry {
  // The listed folder's URL with the entry's name appended (marked as a folder when it is one).
  FileURL url;
  // Whether the entry is a folder, with a symbolic link followed: a link to a folder counts as a
  // folder, a link to a file or a broken link does not. The kind comes from the listing where the
  // file system gives one, without a stat: an entry listed as a folder may still fail a stat (the
  // mount point of a file system that no longer answers, an entry of a folder that can be read
  // but not searched). Callers to whom that matters test the entry themselves.
  bool isDirectory = false;
};

// The properties that decide how a location is shown. Each is absent when it cannot be told.
struct ResourceValues {
  std::optional<bool> isDirectory;
  std::optional<bool> isPackage;
  std::optional<bool> isApplication;
};

// What stands at a path, a symbolic link at the end followed: nothing (a broken link included),
// a folder, a regular file, or anything else (a FIFO, a socket, a device). Opening a FIFO for
// reading would wait for a writer, so a caller that opens files asks for `regularFile`.
enum class FileKind { missing, folder, regularFile, other };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A shallow listing of `folder` in the order the file system gives, with hidden entries (names
  // beginning with ".") left out. Nothing when the folder is missing, is not a folder, or cannot
  // be read.
  virtual std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const = 0;

  // What stands at `path`, links followed; `missing` when it cannot be reached at all.
  virtual FileKind kindOf(const std::string& path) const = 0;

  // The resource values of `url` (links followed), or nothing when the location cannot be read.
  // On Linux a folder whose name ends in ".app", in any letter case, is an application bundle
  // and a package; nothing else is either.
  virtual std::optional<ResourceValues> resourceValues(const FileURL& url) const = 0;

  // The home folder of the user who runs the process, marked as a folder.
  virtual FileURL homeDirectoryForCurrentUser() const = 0;

  // Conveniences over kindOf.
  bool exists(const std::string& path) const { return kindOf(path) != FileKind::missing; }
  bool isFolder(const std::string& path) const { return kindOf(path) == FileKind::folder; }
};

// A FileSystem that hands every call to another one: the base of decorators and test fakes,
// which override only what they change. `base` must outlive it.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(const FileSystem& base) : base_(base) {}

  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const override {
    return base_.contentsOfDirectory(folder);
  }
  FileKind kindOf(const std::string& path) const override { return base_.kindOf(path); }
  std::optional<ResourceValues> resourceValues(const FileURL& url) const override {
    return base_.resourceValues(url);
  }
  FileURL homeDirectoryForCurrentUser() const override {
    return base_.homeDirectoryForCurrentUser();
  }

 protected:
  const FileSystem& base() const { return base_; }

 private:
  const FileSystem& base_;
};

// The real file system. Stateless: one instance may serve the whole process.
class RealFileSystem final : public FileSystem {
 public:
  // The user's own home folder, as below.
  RealFileSystem() = default;
  // Reports `home` as the home folder instead, for tools and tests that work on a home of their
  // own making; everything else is the real file system.
  explicit RealFileSystem(FileURL home) : home_(std::move(home)) {}

  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const override;
  FileKind kindOf(const std::string& path) const override;
  std::optional<ResourceValues> resourceValues(const FileURL& url) const override;
  // $HOME when it is an absolute path, else the password database's entry; "/" when neither
  // names a folder, so that every location below it is simply missing.
  FileURL homeDirectoryForCurrentUser() const override;

 private:
  std::optional<FileURL> home_;
};

}  // namespace quillane
