// The entry point of the workspace module quillane-freedesktop.so (desktop_workspace_module.h).

#include <cstdlib>
#include <string>

#include "platform/desktop_freedesktop.h"
#include "platform/desktop_workspace_module.h"

extern "C" __attribute__((visibility("default"))) quillane::Workspace*
quillane_make_freedesktop_workspace(quillane::TakeActivationTokenFunction takeToken, void* owner) {
  return quillane::makeFreedesktopWorkspace([takeToken, owner] {
           if (takeToken == nullptr) {
             return std::string();
           }
           char* token = takeToken(owner);
           std::string copy = token != nullptr ? token : "";
           std::free(token);
           return copy;
         })
      .release();
}
