// Headless Wayland compositors for the desktop tests, drawing without a GPU (pixman), each in a
// runtime folder of its own:
//
// - sway with its headless backend. Sway refuses to run as root, so it runs as the unprivileged
//   user "nobody" (setpriv); clients (Quillane, the test tools) connect to it as they are. Its
//   windows are read from the tree that swaymsg reports, and keys are typed with wtype through
//   the virtual-keyboard protocol.
// - weston with its headless backend, which has no seat at all: its windows are read from its
//   scene graph (weston-debug), and a button is pressed through the accessibility bus
//   (AccessibilityBus below).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/desktop_session.h"
#include "tests/support/scratch_dir.h"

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
    bool operator==(const Toplevel&) const = default;
  };
  // The application windows it maps right now.
  std::vector<Toplevel> toplevels();
  // The one window titled exactly `title`, looking every 50 ms for up to `timeout`.
  std::optional<Toplevel> waitForToplevel(const std::string& title,
                                          std::chrono::milliseconds timeout);
  // Attaches a keyboard to the compositor's seat (wtype, reading from a pipe what it types) and
  // waits until the seat has it. A client started from then on binds that keyboard while it
  // starts, so a key pressed once its window has the focus reaches the window. Throws
  // std::runtime_error when the keyboard does not come.
  void attachKeyboard();
  // Types `text` ("\n" for Return, " " for Space) on the attached keyboard, which then goes
  // (wtype types its input once it has read it to its end); true when it was typed.
  bool typeOnKeyboard(const std::string& text);
  // Whether the window titled `title` has the seat's focus, looking every 50 ms for up to
  // `timeout`.
  bool waitForFocus(const std::string& title, std::chrono::milliseconds timeout);
  // Asks every window of the application `appId` to close, as its close button would; true when
  // the compositor took the command.
  bool closeWindowsOf(const std::string& appId);

  // Ends the compositor now, with whatever is connected to it.
  void stop() { sway_.reset(); }

 private:
  Environment toolEnvironment() const;

  std::string runtimeDir_;
  std::string socket_;
  std::string commandSocket_;
  std::unique_ptr<ChildProcess> sway_;
  std::string outputPrefix_;
  std::unique_ptr<ChildProcess> keyboard_;
  int keyboardInput_ = -1;
};

class WestonCompositor {
 public:
  // Starts weston, its output going to `outputPrefix`.out and .err, and waits until it serves its
  // socket. Throws std::runtime_error when it does not.
  explicit WestonCompositor(const std::string& outputPrefix);
  ~WestonCompositor();
  WestonCompositor(const WestonCompositor&) = delete;
  WestonCompositor& operator=(const WestonCompositor&) = delete;

  // As SwayCompositor::clientEnvironment.
  Environment clientEnvironment(Environment environment) const;

  // The application windows in its scene graph right now.
  std::vector<SwayCompositor::Toplevel> toplevels();
  std::optional<SwayCompositor::Toplevel> waitForToplevel(const std::string& title,
                                                          std::chrono::milliseconds timeout);

  // Ends the compositor and the clients it started itself (its shell and its keyboard), by their
  // ids.
  void stop();

 private:
  std::string runtimeDir_;
  std::unique_ptr<ChildProcess> weston_;
};

// The accessibility bus (at-spi-bus-launcher, which owns org.a11y.Bus on this session bus and
// starts the bus and its registry, in a scratch home and runtime folder of their own), so that
// GTK applications that are not told otherwise (NO_AT_BRIDGE) publish their widgets, and a test
// can press a button without a keyboard.
class AccessibilityBus {
 public:
  // Starts the launcher and waits for its name. Throws std::runtime_error when it does not come.
  explicit AccessibilityBus(const std::string& outputPrefix);
  // Ends the launcher and every process below it, by their ids.
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  // Presses (doAction) the push button labelled `button` in a window of the application
  // `application` that shows a label `title`; true when one was found and pressed.
  bool press(const std::string& application, const std::string& title, const std::string& button);

 private:
  ScratchDir home_;
  std::unique_ptr<ChildProcess> launcher_;
};

// The ids of every process below `root` (its children, theirs, ...).
std::vector<pid_t> descendantsOf(pid_t root);

// Sends SIGTERM to each of `pids` that still runs (SIGKILL after two seconds), reaping those that
// are children of this process.
void endProcesses(const std::vector<pid_t>& pids);

}  // namespace quillane::testing
