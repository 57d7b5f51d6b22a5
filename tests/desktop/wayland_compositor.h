// A headless Wayland compositor for the desktop tests: sway with its headless backend and pixman
// renderer, which draws without a GPU. Sway refuses to run as root, so it runs as the
// unprivileged user "nobody" (setpriv) in a runtime folder of its own; clients (Quillane, the
// test tools) connect to it as they are. Its windows are read from the tree that swaymsg reports,
// and keys are pressed with wtype through the virtual-keyboard protocol.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/desktop_session.h"

namespace quillane::testing {

class SwayCompositor {
 public:
  // Starts sway, its output going to `outputPrefix`.out and .err, and waits until it serves its
  // Wayland socket and its command socket. Throws std::runtime_error when it does not.
  explicit SwayCompositor(const std::string& outputPrefix);
  ~SwayCompositor();
  SwayCompositor(const SwayCompositor&) = delete;
  SwayCompositor& operator=(const SwayCompositor&) = delete;

  // `environment` for a client of this compositor: its socket and runtime folder, GTK on Wayland,
  // and no X display to fall back to.
  Environment clientEnvironment(Environment environment) const;

  struct Toplevel {
    std::string appId;
    std::string title;
  };
  // The application windows it maps right now.
  std::vector<Toplevel> toplevels();
  // The one window titled exactly `title`, looking every 50 ms for up to `timeout`.
  std::optional<Toplevel> waitForToplevel(const std::string& title,
                                          std::chrono::milliseconds timeout);
  // Presses Return in the focused window until the window titled `title` has gone, up to ten
  // times (a virtual keyboard's first key can be lost while the client binds it); true once it
  // has gone.
  bool pressReturn(const std::string& title);

  // Ends the compositor now, with whatever is connected to it.
  void stop() { sway_.reset(); }

 private:
  Environment toolEnvironment() const;

  std::string runtimeDir_;
  std::string socket_;
  std::string commandSocket_;
  std::unique_ptr<ChildProcess> sway_;
};

}  // namespace quillane::testing
