// The application object on AppKit: the shared NSApplication, run as an accessory (no Dock icon,
// no menu bar), with a delegate of its own that hands the launch and open-links events to an
// ApplicationDelegate.
//
// Links come from the system's open events: application:openURLs: on macOS (Apple Events), and
// under GNUstep application:openFiles:, which carries the command-line arguments. Either may come
// before the end of launch; links that do are held and handed over just after it, from the run
// loop, as on every other backend, so the welcome timer is already armed when they are handled.
// Links passed to run() count as one more delivery of that kind.
//
// asyncAfter() runs its task on the main thread from the run loop, as a one-shot NSTimer in the
// default and modal-panel run-loop modes: also inside the modal loop of an alert, that alert shown
// from another task included (a task may show an alert; later tasks do not wait for its OK).
// Tasks are not run on the main dispatch queue, which a task that shows an alert would hold up.
// Call it on the main thread. terminate() goes through NSApp, which ends the process
// with exit(): nothing pending runs after it, and run() does not return. When `endsAtOnce` answers
// true at that moment (work was abandoned that may still wake and use what exit() would destroy),
// terminate() flushes standard output and error and ends the process with _exit(0) instead.
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop_services.h"

namespace quillane {

std::unique_ptr<Application> makeAppKitApplication(std::function<bool()> endsAtOnce = {});

}  // namespace quillane
