#include "app/disk_findings.h"

#include <variant>

namespace quillane {

namespace {

// A folder that resolution gave is a folder by what its walk saw; only the platform's package
// test may still have it revealed.
FolderDisplay folderDisplay(const FileSystem& fm, const DriveResolver& resolver,
                            const FileURL& url) {
  FileURL real = resolver.realLocation(url);
  const bool opens = fm.isPackage(real) == false;
  return {std::move(real), opens};
}

}  // namespace

LinkFindings findOnDisk(const FileSystem& fm, const std::string& identifier,
                        const DriveLayout* layout) {
  const DriveResolver resolver(fm, layout);
  LinkFindings findings{resolver.resolve(identifier), std::nullopt};
  if (const auto* exact = std::get_if<ResolveResult::Exact>(&findings.result.value)) {
    findings.folder = folderDisplay(fm, resolver, exact->url);
  } else if (const auto* partial = std::get_if<ResolveResult::Partial>(&findings.result.value)) {
    findings.folder = folderDisplay(fm, resolver, partial->url);
  }
  return findings;
}

}  // namespace quillane
