// The entry point of the workspace module quillane-freedesktop.so (desktop_workspace_module.h).

#include "platform/desktop_freedesktop.h"
#include "platform/desktop_workspace_module.h"

extern "C" __attribute__((visibility("default"))) quillane::Workspace*
quillane_make_freedesktop_workspace(const char* startupId) {
  return quillane::makeFreedesktopWorkspace(startupId != nullptr ? startupId : "").release();
}
