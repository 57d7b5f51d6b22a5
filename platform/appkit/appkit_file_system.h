// A FileSystem whose package test is the Mac's: a folder that Finder shows as one item (an
// application bundle, a document saved as a folder, any package) is revealed rather than opened.
// On macOS, Foundation says so: the NSURL keys NSURLIsPackageKey and NSURLIsApplicationKey, read
// in one request. Everything else is the wrapped file system's.
//
// GNUstep's NSURL answers no resource values (getResourceValue:forKey:error: says NO for every key
// and resourceValuesForKeys:error: is missing), so there the rule of its workspace stands in: a
// folder whose name ends in ".app", in any letter case, is an application bundle, and nothing else
// is a package. That asks the file system nothing.
#pragma once

#include <optional>

#include "platform/file_system.h"

namespace quillane {

class AppKitFileSystem final : public ForwardingFileSystem {
 public:
  // `base` must outlive this file system.
  explicit AppKitFileSystem(const FileSystem& base) : ForwardingFileSystem(base) {}

  // Whether the folder at `url` (links followed) is a package or an application, or nothing when
  // Foundation cannot read it (the location is gone, or cannot be reached).
  std::optional<bool> isPackage(const FileURL& url) const override;
};

}  // namespace quillane
