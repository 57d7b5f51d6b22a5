// Loading the desktop workspace (desktop_freedesktop.h) from its module, quillane-freedesktop.so.
//
// The workspace needs GIO, and GIO brings half a dozen more libraries into every process that
// links it: loading and relocating them costs about a millisecond and a megabyte and a half at
// each start. A run in the terminal never uses them, so the executable does not link GIO; the
// workspace lives in a module that is loaded only when a display is there. The module stays
// loaded for the rest of the process, since the workspace's code lives in it.
//
// The rule at this boundary: the module uses a main context of its own, never the executable's,
// and hands no GLib object back to the executable. By default the executable carries its own
// static copies of the C++ runtime and ICU, while the module loads the system's shared ones, so
// the two sides must share nothing that one runtime owns (no GLib object or source living on
// across the boundary, no exception crossing it); keep it that way when the entry point changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillane {

// The file name of the module.
inline constexpr char kWorkspaceModuleName[] = "quillane-freedesktop.so";

// The module's one entry point: a new workspace that passes `startupId` with every call, owned by
// the caller. Declared here so that the module and its loader agree on the signature.
extern "C" Workspace* quillane_make_freedesktop_workspace(const char* startupId);
using MakeFreedesktopWorkspace = decltype(&quillane_make_freedesktop_workspace);

// The startup id that the desktop handed over for this launch, for the file manager to raise its
// window with: `activationToken` (XDG_ACTIVATION_TOKEN) when non-empty, else `startupId`
// (DESKTOP_STARTUP_ID) when non-empty, else "". Either argument may be null.
std::string desktopStartupId(const char* activationToken, const char* startupId);

// Where to look for the module, in order, for the executable at `executablePath`: beside it (the
// build tree), then in the installed module folder relative to it. Empty when the path has no
// folder part.
std::vector<std::string> workspaceModulePaths(const std::string& executablePath);

// The desktop workspace from the first of `modulePaths` that loads, or null when none does.
std::unique_ptr<Workspace> loadFreedesktopWorkspace(const std::vector<std::string>& modulePaths,
                                                    const std::string& startupId);

}  // namespace quillane
