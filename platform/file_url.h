// FileURL: an absolute location in the file system.
//
// A FileURL is built from an absolute path and grows one component at a time with
// appendingPathComponent. A component is appended exactly as given: no normalisation, no
// resolution of "." or "..", no percent-decoding. Callers that take names from outside input
// decide themselves which names may be appended.
//
// Two FileURLs are equal when their full text is equal: the same path and the same folder mark,
// the way two file URLs "file:///a/b/" and "file:///a/b" differ.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

class FileURL {
 public:
  // A location for an absolute `path`. Trailing separators are dropped ("/a/b/" names "/a/b"),
  // except for the root "/" itself. `isDirectory` marks a URL that names a folder.
  explicit FileURL(std::string path, bool isDirectory = false);

  // The location one level deeper, named by exactly `component`. With `isDirectory` the new URL
  // is marked as a folder. The receiver is unchanged.
  FileURL appendingPathComponent(std::string_view component, bool isDirectory = false) const;

  // The absolute path, with no trailing separator (but "/" for the root).
  const std::string& path() const { return path_; }

  // The name of the last component; "/" for the root.
  std::string lastPathComponent() const;

  // The same location with every symbolic link in its path resolved (and "." and ".." folded).
  // A location that does not exist keeps its existing leading part resolved and the rest as
  // written; when nothing can be resolved the URL comes back unchanged. Never fails.
  FileURL resolvingSymlinksInPath() const;

  // "file://" followed by the percent-encoded path, and "/" at the end for a folder.
  std::string absoluteString() const;

  friend bool operator==(const FileURL&, const FileURL&) = default;

 private:
  std::string path_;
  bool isDirectory_;
};

}  // namespace quillane
