// FileSystem: the file-system services that drive resolution and the link handler read.
//
// The interface is narrow on purpose: a shallow listing, the kind of what stands at a path, the
// walk of a folder chain one level at a time (HeldFolder) and where a held folder really is, the
// package test that decides between opening and revealing a folder, and the user's home folder.
// Nothing here writes. RealFileSystem is the real one: POSIX in file_system_posix.cpp and
// folder_walk_posix.cpp, Win32 in file_system_windows.cpp (which says what each rule becomes
// there); the AppKit shell's AppKitFileSystem (platform/appkit/) adds the Mac's package test.
// Decorators and test fakes derive from ForwardingFileSystem and override only what they change.
//
// Every request of a link's disk work that can reach a drive goes through here, but for three
// kinds that go below this seam, to the real disk, whatever FileSystem is in use:
// - the metadata databases: SQLite's own file layer, through the read-only VFS
//   (resolver/read_only_vfs.h);
// - the direct file operations of platform/native_files.h: a database file's first bytes and
//   sizes, whether a side file is there or is a regular file;
// - symbolic-link resolution: FileURL::resolvingSymlinksInPath (platform/file_url.h) asks
//   resolvedPath (native_files.h), and so do realLocation's default here and RealFileSystem's
//   when what it holds cannot tell. A fake whose links are its own overrides realLocation.
//
// Threads: every call of one link's disk work comes from that link's disk worker (DiskDeadline),
// one worker at a time, so an implementation must be callable from a thread other than the main
// one; it is never called from two threads at once. An instance handed to the delegate must live
// until the process ends: a worker abandoned on a drive that does not answer may still call it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// A folder that a walk has reached and holds, so that what is inside it is asked of the folder
// itself, one request a name, rather than by its whole path from the root (which a drive that
// caches nothing answers one request per component, every time). Made only by a FileSystem; it
// releases what it holds when destroyed. Move-only. A held folder stays the same folder when it is
// renamed or moved meanwhile; its `url` then names where it was reached.
class HeldFolder {
 public:
  // The platform's handle on a folder: a file descriptor on POSIX, a HANDLE's value on Windows;
  // -1 for none.
  using Descriptor = std::intptr_t;
  // What releases a descriptor of the platform.
  using Release = void (*)(Descriptor descriptor);

  // A folder reached at `url`. `descriptor` is the platform's handle on it, or -1 when the
  // implementation asks by path alone; `release` frees it.
  explicit HeldFolder(FileURL url, Descriptor descriptor = -1, Release release = nullptr)
      : url_(std::move(url)), descriptor_(descriptor), release_(release) {}
  ~HeldFolder() { reset(); }
  HeldFolder(HeldFolder&& other) noexcept
      : url_(std::move(other.url_)), descriptor_(other.descriptor_), release_(other.release_) {
    other.descriptor_ = -1;
  }
  HeldFolder& operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
      reset();
      url_ = std::move(other.url_);
      descriptor_ = other.descriptor_;
      release_ = other.release_;
      other.descriptor_ = -1;
    }
    return *this;
  }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // The location at which the walk reached the folder, marked as a folder.
  const FileURL& url() const { return url_; }
  // The platform's handle, or -1: for the implementation that made it.
  Descriptor descriptor() const { return descriptor_; }

 private:
  void reset() {
    if (descriptor_ != -1 && release_ != nullptr) {
      release_(descriptor_);
    }
    descriptor_ = -1;
  }
  FileURL url_;
  Descriptor descriptor_;
  Release release_;
};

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
  // No folder is a package or an application on Linux and Windows, whose file managers open every
  // folder. The link handling no longer asks for them: what the walk saw and isPackage decide.
  virtual std::optional<ResourceValues> resourceValues(const FileURL& url) const = 0;

  // The folder at `url` (links followed), held; nothing when no folder can be reached there
  // (missing, not a folder, not searchable, a drive that fails). One request per component of
  // `url` that the file system has to look up.
  virtual std::optional<HeldFolder> holdFolder(const FileURL& url) const;

  // The folder `name` inside `parent` (links followed), held, asked of `parent` itself: one
  // request. Nothing when no folder of that name can be reached there. `name` is one component:
  // never empty, "." or "..", and without "/".
  virtual std::optional<HeldFolder> holdFolderIn(const HeldFolder& parent,
                                                 std::string_view name) const;

  // Whether anything stands at `name` inside `parent` (a symbolic link followed, so a broken one
  // counts as nothing), asked of `parent` itself: one request. `name` as for holdFolderIn.
  virtual bool existsIn(const HeldFolder& parent, std::string_view name) const;

  // Where `folder` really is: its location with every symbolic link on the way resolved, read
  // from what is held where the platform can (no request), else by resolving `folder.url()`.
  virtual FileURL realLocation(const HeldFolder& folder) const;

  // Whether the file manager of this platform shows the folder at `url` as one item (a package or
  // an application bundle: revealed, never opened), or nothing when that cannot be told (which
  // reveals it too, so that nothing is ever launched). The rule is the AppKit shell's alone: this
  // default, which RealFileSystem keeps on Linux and Windows, asks nothing and finds no folder a
  // package; AppKitFileSystem asks Foundation.
  virtual std::optional<bool> isPackage(const FileURL& url) const;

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
  std::optional<HeldFolder> holdFolder(const FileURL& url) const override {
    return base_.holdFolder(url);
  }
  std::optional<HeldFolder> holdFolderIn(const HeldFolder& parent,
                                         std::string_view name) const override {
    return base_.holdFolderIn(parent, name);
  }
  bool existsIn(const HeldFolder& parent, std::string_view name) const override {
    return base_.existsIn(parent, name);
  }
  FileURL realLocation(const HeldFolder& folder) const override {
    return base_.realLocation(folder);
  }
  std::optional<bool> isPackage(const FileURL& url) const override { return base_.isPackage(url); }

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
  // By descriptors (folder_walk_posix.cpp): each level an openat on the folder above, which on
  // Linux (O_PATH) costs one lookup and opens nothing; the real location from the descriptor. On
  // Windows (folder_walk_windows.cpp), which has no documented open relative to a folder: each
  // level a handle opened on its extended path, its name checked as the exact-name rule asks;
  // the real location from the last handle.
  std::optional<HeldFolder> holdFolder(const FileURL& url) const override;
  std::optional<HeldFolder> holdFolderIn(const HeldFolder& parent,
                                         std::string_view name) const override;
  bool existsIn(const HeldFolder& parent, std::string_view name) const override;
  FileURL realLocation(const HeldFolder& folder) const override;

 private:
  std::optional<FileURL> home_;
};

}  // namespace quillane
