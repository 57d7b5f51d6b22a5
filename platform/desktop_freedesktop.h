// The desktop workspace: shows locations in the file manager through the
// org.freedesktop.FileManager1 interface on the session bus, which nautilus, nemo, thunar and
// dolphin implement (and for which they ship bus service files, so the bus starts them on
// demand).
//
//   openURL(folder)                       ShowFolders([uri], startup id)
//   activateFileViewerSelectingURLs(items) ShowItems([uris], startup id)
//
// URIs are file URIs percent-encoded by GLib (g_filename_to_uri). The session bus is the one at
// DBUS_SESSION_BUS_ADDRESS, else at $XDG_RUNTIME_DIR/bus; with neither there is no bus (none is
// ever autolaunched). When the call fails (no session bus, nobody owns the name, an error answer,
// no answer within kFileManagerCallTimeout), the folder is opened with the desktop's default
// handler for folders instead; for a reveal that is the folder that holds the item. A file is
// never handed to a default handler, so nothing is ever launched.
//
// Some file managers answer a ShowFolders for a missing folder with success and show an error
// page, so locations are tested for existence first: a missing location is not shown at all.
// The workspace is built into the module quillane-freedesktop.so (desktop_workspace_module.h),
// so that only a run with a display loads GIO.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace quillane {

// How long one file-manager call may take, connecting to the bus and starting the file manager
// through it included, before the default handler takes over.
inline constexpr std::chrono::milliseconds kFileManagerCallTimeout{5000};

// A workspace on the session bus that passes `startupId` with every call ("" in its place when it
// is not valid UTF-8, which a D-Bus string must be). The bus is connected
// on first use, from the main thread; every call blocks until the file manager has answered or
// the timeout has passed, running none of the application's sources meanwhile. When the bus
// turns out to be unusable, the workspace sets the process's DBUS_SESSION_BUS_ADDRESS to an
// address that fails at once (GIO's launcher would otherwise wait on that bus itself); the
// handlers it launches still get the variable as it was.
std::unique_ptr<Workspace> makeFreedesktopWorkspace(std::string startupId);

}  // namespace quillane
