// FileManager: the file-system services that drive resolution and the link handler read.
//
// The interface is narrow on purpose: a shallow listing, two existence tests, the resource values
// that decide between opening and revealing a folder, and the user's home folder. Nothing here
// writes. RealFileManager is the POSIX implementation; tests wrap it in recording decorators to
// assert what was or was not touched.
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

class FileManager {
 public:
  virtual ~FileManager() = default;

  // A shallow listing of `folder` in the order the file system gives, with hidden entries (names
  // beginning with ".") left out. Nothing when the folder is missing, is not a folder, or cannot
  // be read.
  virtual std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const = 0;

  // True when anything exists at `path`; a symbolic link at the end is followed, so a broken
  // link counts as nothing.
  virtual bool fileExistsAtPath(const std::string& path) const = 0;

  // As above; when something exists, `*isDirectory` tells whether it is a folder. `isDirectory`
  // is left alone when nothing exists.
  virtual bool fileExistsAtPath(const std::string& path, bool* isDirectory) const = 0;

  // True when a regular file exists at `path`, a symbolic link at the end followed. A folder, a
  // FIFO, a socket or a device is not one: opening a FIFO for reading would wait for a writer.
  virtual bool regularFileExistsAtPath(const std::string& path) const = 0;

  // The resource values of `url` (links followed), or nothing when the location cannot be read.
  // On Linux a folder whose name ends in ".app", in any letter case, is an application bundle
  // and a package; nothing else is either.
  virtual std::optional<ResourceValues> resourceValues(const FileURL& url) const = 0;

  // The home folder of the user who runs the process, marked as a folder.
  virtual FileURL homeDirectoryForCurrentUser() const = 0;
};

// The file manager of the real file system. Stateless: one instance may serve the whole process.
class RealFileManager final : public FileManager {
 public:
  // The user's own home folder, as below.
  RealFileManager() = default;
  // Reports `home` as the home folder instead, for tools and tests that work on a home of their
  // own making; everything else is the real file system.
  explicit RealFileManager(FileURL home) : home_(std::move(home)) {}

  std::optional<std::vector<DirectoryEntry>> contentsOfDirectory(
      const FileURL& folder) const override;
  bool fileExistsAtPath(const std::string& path) const override;
  bool fileExistsAtPath(const std::string& path, bool* isDirectory) const override;
  bool regularFileExistsAtPath(const std::string& path) const override;
  std::optional<ResourceValues> resourceValues(const FileURL& url) const override;
  // $HOME when it is an absolute path, else the password database's entry; "/" when neither
  // names a folder, so that every location below it is simply missing.
  FileURL homeDirectoryForCurrentUser() const override;

 private:
  std::optional<FileURL> home_;
};

}  // namespace quillane
