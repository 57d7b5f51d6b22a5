#include "platform/desktop_workspace_module.h"

#include <dlfcn.h>

#include "platform/shipped_file_paths.h"

namespace quillane {

namespace {

bool isNonEmpty(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string desktopStartupId(const char* activationToken, const char* startupId) {
  if (isNonEmpty(activationToken)) {
    return activationToken;
  }
  return isNonEmpty(startupId) ? startupId : "";
}

std::vector<std::string> workspaceModulePaths(const std::string& executablePath) {
  return shippedFilePaths(executablePath, QUILLANE_MODULE_DIR_FROM_BINDIR, kWorkspaceModuleName);
}

std::unique_ptr<Workspace> loadFreedesktopWorkspace(const std::vector<std::string>& modulePaths,
                                                    const std::string& startupId) {
  for (const std::string& path : modulePaths) {
    // Never closed: the workspace's code and its vtable live in the module.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      continue;
    }
    const auto make = reinterpret_cast<MakeFreedesktopWorkspace>(
        dlsym(module, "quillane_make_freedesktop_workspace"));
    if (make != nullptr) {
      return std::unique_ptr<Workspace>(make(startupId.c_str()));
    }
  }
  return nullptr;
}

}  // namespace quillane
