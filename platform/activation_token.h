// The activation token of this launch: the desktop's permission for the first window that
// Quillane causes (an alert, or a file-manager window) to come to the front. The desktop hands it
// over in XDG_ACTIVATION_TOKEN (Wayland's xdg-activation) or DESKTOP_STARTUP_ID (X11 startup
// notification). A token is good for one activation only, so it is handed on once, to the first
// thing shown, and never left in the environment for the programs Quillane starts later.
#pragma once

#include <string>
#include <utility>

namespace quillane {

class ActivationToken {
 public:
  // XDG_ACTIVATION_TOKEN when set and non-empty, else DESKTOP_STARTUP_ID when set and non-empty,
  // else no token. Removes both variables from the process's environment. Call from the main
  // thread before any other thread has started: changing the environment is not thread-safe.
  static ActivationToken fromEnvironment();

  explicit ActivationToken(std::string token) : token_(std::move(token)) {}

  // The token the first time it is asked for, "" every time after (and "" when there is none).
  std::string take();

 private:
  std::string token_;
};

}  // namespace quillane
