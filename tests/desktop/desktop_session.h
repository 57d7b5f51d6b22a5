// The desktop the desktop tests run Quillane on, one per test process:
//
// - a private session bus: the test executable restarts itself under dbus-run-session with the
//   tests' own bus configuration, whose only service folder is the tests' own (and empty), so no
//   real file manager can be started by the bus;
// - an Xvfb display of its own (-displayfd picks a free one);
// - scratch XDG folders in which the default handler for folders (and for plain files) is a
//   stand-in that only records what it was launched with, so that a fallback launch is observable
//   and no real file manager or browser ever starts.
//
// The test process is a child subreaper, so that whatever Quillane leaves behind (a handler it
// launched) is reparented to it and can be waited for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillane::testing {

using Environment = std::map<std::string, std::string>;

// The title of every alert window, the application's name, as the desktop's own alerts have it:
// which alert it is, its heading, is the dialog's primary text.
inline const std::string kAlertWindowTitle = "Quillane";

// A program running in the background, its standard output and error going to files. Still
// running when the object goes, it is sent SIGTERM (SIGKILL after two seconds) and reaped. It is
// also sent SIGTERM when this process ends, so that it never outlives a test binary that aborts
// (it is started through die_with_parent).
class ChildProcess {
 public:
  // Starts `program` (looked up on the PATH of `environment`) with `arguments` and exactly
  // `environment`, standard input closed. Output goes to `outputPrefix`.out and
  // `outputPrefix`.err. With `extraFd` >= 0 the child gets that descriptor as its descriptor 3.
  // Throws std::runtime_error when it cannot be started; a program that cannot be found exits
  // with status 127.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const Environment& environment, const std::string& outputPrefix, int extraFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once the process has ended, -1 when a signal ended it; nothing when it still
  // runs after `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);
  std::string standardOutput() const;
  std::string standardError() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outputPrefix_;
};

// An Xvfb display of its own (-displayfd picks a free one), and the X tools that look at it.
class XDisplay {
 public:
  // Starts the server with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"), its output going to
  // `outputPrefix`.out and .err. Throws std::runtime_error when it does not start.
  explicit XDisplay(const std::string& outputPrefix, const std::string& screen = "1024x768x24");

  // The display, as for DISPLAY.
  const std::string& name() const { return name_; }
  pid_t serverPid() const { return xvfb_->pid(); }
  // Ends the server now, with whatever is connected to it.
  void stop() { xvfb_.reset(); }

  // The id of the one visible window titled exactly `title`, looking every 50 ms for up to
  // `timeout`. With `seenAt`, stores there when the look that found it began.
  std::optional<std::string> waitForWindow(const std::string& title,
                                           std::chrono::milliseconds timeout,
                                           std::chrono::steady_clock::time_point* seenAt = nullptr);
  // The ids of the visible windows titled exactly `title` right now.
  std::vector<std::string> visibleWindows(const std::string& title);
  // Shoots the whole screen into the tests' output folder as `name`.png; true when it was written.
  bool screenshot(const std::string& name);
  // Focuses window `id` and presses Return in it, again while it stays up (without a window
  // manager a key can be lost while focus moves), up to five times; true once it has gone.
  bool pressReturn(const std::string& id);

 private:
  std::unique_ptr<ChildProcess> xvfb_;
  std::string name_;
};

class DesktopSession {
 public:
  // Makes the scratch folders and starts the display. Throws std::runtime_error on failure.
  DesktopSession();
  ~DesktopSession();

  // The session of this test process; only valid while the tests run.
  static DesktopSession& current();

  // The X display, as for DISPLAY.
  const std::string& display() const { return display_->name(); }
  // A path below the session's scratch folder.
  std::string scratch(const std::string& relative) const { return root_ + "/" + relative; }

  // The environment for Quillane with `home` as its home folder: this display, this bus, the
  // scratch XDG folders, no accessibility bus, GTK on X11, BROWSER=false, and the sanitizer
  // settings of the test process.
  Environment environment(const std::string& home) const;

  // What the stand-in default handler was launched with, one argument a line, in order, once
  // every process left behind by earlier runs has ended. Clears the record.
  std::vector<std::string> takeDefaultHandlerLaunches();

  // Starts the recording FileManager1 service (answering "success", "error" or "hang"), logging to
  // a fresh file, and waits until it owns its bus name.
  std::unique_ptr<ChildProcess> startFileManager1Service(const std::string& answer = "success");
  // The calls the recording FileManager1 service has logged so far, one a line
  // ("Method<TAB>startup id<TAB>uri..."), and clears the log.
  std::vector<std::string> takeFileManager1Calls();

  // The session's display.
  XDisplay& x() { return *display_; }
  std::optional<std::string> waitForWindow(
      const std::string& title, std::chrono::milliseconds timeout,
      std::chrono::steady_clock::time_point* seenAt = nullptr) {
    return display_->waitForWindow(title, timeout, seenAt);
  }
  std::vector<std::string> visibleWindows(const std::string& title) {
    return display_->visibleWindows(title);
  }
  bool screenshot(const std::string& name) { return display_->screenshot(name); }
  bool pressReturn(const std::string& id) { return display_->pressReturn(id); }

 private:
  std::string root_;
  std::unique_ptr<XDisplay> display_;
};

// Runs Quillane (the built executable unless `executable` is given) with `links` in
// `environment` and waits for its end, up to a minute.
struct QuillaneRun {
  std::optional<int> exitStatus;
  std::string standardOutput;
  std::string standardError;
  std::chrono::milliseconds elapsed{0};
};
QuillaneRun runQuillane(const std::vector<std::string>& links, const Environment& environment,
                        const std::string& executable = QUILLANE_EXECUTABLE);

// The file URI of the absolute `path` as a file manager receives it: every byte other than an
// ASCII letter or digit, "/" and "-._~!$&'()*+,;=:@" percent-encoded (upper-case hex).
std::string fileURI(const std::string& path);

// `text` quoted as one word for the shell.
std::string shellQuoted(const std::string& text);

// Lines of `text`, without their line feeds.
std::vector<std::string> lines(const std::string& text);

}  // namespace quillane::testing
