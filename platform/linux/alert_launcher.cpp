#include "platform/linux/alert_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/alert_name_display.h"
#include "platform/linux/alert_message.h"
#include "platform/linux/shipped_file_paths.h"

#ifndef QUILLANE_ALERT_PROGRAM_DIR_FROM_BINDIR
#error \
    "QUILLANE_ALERT_PROGRAM_DIR_FROM_BINDIR names the installed alert program folder relative to bindir"
#endif

extern char** environ;

namespace quillane {

namespace {

struct FileActions {
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t actions;
};

struct Descriptor {
  explicit Descriptor(int fd = -1) : fd(fd) {}
  ~Descriptor() { reset(); }
  void reset() {
    if (fd >= 0) {
      close(fd);
    }
    fd = -1;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

// Writes all of `bytes` to the socket `fd`. False when the reader went away first (EPIPE comes
// back as an error, never as SIGPIPE) or the write failed.
bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// Starts `alert program` with this process's id as its argument and `message` on its standard
// input, through a socket pair (a pipe whose writer gets EPIPE rather than SIGPIPE when the alert
// program ends early), written to its end; standard output on /dev/null, standard error shared, no
// other descriptor. The child's id, or nothing when it could not be started. A message that could
// not be written whole still leaves the child to be waited for: it then exits with status 2.
std::optional<pid_t> startAlertProgram(const std::string& path, const std::string& message) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return std::nullopt;
  }
  const Descriptor ours(ends[0]);
  Descriptor theirs(ends[1]);
  FileActions files;
  if (posix_spawn_file_actions_adddup2(&files.actions, theirs.fd, 0) != 0 ||
      posix_spawn_file_actions_addopen(&files.actions, 1, "/dev/null", O_WRONLY, 0) != 0 ||
      posix_spawn_file_actions_addclosefrom_np(&files.actions, 3) != 0) {
    return std::nullopt;
  }
  std::string program = path;
  std::string parent = std::to_string(getpid());
  char* argv[] = {program.data(), parent.data(), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, path.c_str(), &files.actions, nullptr, argv, environ) != 0) {
    return std::nullopt;
  }
  theirs.reset();  // only the child holds its end now, so the write below ends if it goes
  sendAll(ours.fd, message);
  shutdown(ours.fd, SHUT_WR);
  return child;
}

// Waits for `child` to end in `loop` (so that the application's timers still fire, as in a modal
// dialog's nested loop) and reaps it. True when it exited with status 0.
bool endedWell(EventLoop& loop, pid_t child) {
  const std::optional<int> status = loop.waitForChild(child);
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

class AlertLauncher final : public AlertPresenter {
 public:
  AlertLauncher(std::vector<std::string> programPaths, AlertPresenter& fallback,
                ActivationToken& activation, EventLoop& loop)
      : programPaths_(std::move(programPaths)),
        fallback_(fallback),
        activation_(activation),
        loop_(loop) {}

  void runModal(const std::string& title, const AlertText& text) override {
    if (programUsable_) {
      if (showWithProgram(title, text)) {
        return;
      }
      programUsable_ =
          false;  // no alert program, no display, or it died: later alerts go the same way
    }
    fallback_.runModal(title, text);
  }

 private:
  bool showWithProgram(const std::string& title, const AlertText& text) {
    for (const std::string& path : programPaths_) {
      if (access(path.c_str(), X_OK) == 0) {
        // The text goes as the dialog shows it (shownPieces, which the alert program applies
        // again, and which leaves a text already shown as it is): what is sent is then bounded
        // by what the dialog can show, a few KiB, whatever the titles hold, far below what the
        // alert program reads.
        const std::string message =
            encodedAlertMessage({title, shownPieces(text), activation_.take()});
        const std::optional<pid_t> child = startAlertProgram(path, message);
        return child && endedWell(loop_, *child);
      }
    }
    return false;
  }

  std::vector<std::string> programPaths_;
  AlertPresenter& fallback_;
  ActivationToken& activation_;
  EventLoop& loop_;
  bool programUsable_ = true;
};

}  // namespace

std::vector<std::string> alertProgramPaths(const std::string& executablePath) {
  return shippedFilePaths(executablePath, QUILLANE_ALERT_PROGRAM_DIR_FROM_BINDIR,
                          kAlertProgramName);
}

std::string currentExecutablePath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) {
    return "";
  }
  path.resize(static_cast<size_t>(length));
  return path;
}

std::unique_ptr<AlertPresenter> makeAlertLauncher(std::vector<std::string> programPaths,
                                                  AlertPresenter& fallback,
                                                  ActivationToken& activation, EventLoop& loop) {
  return std::make_unique<AlertLauncher>(std::move(programPaths), fallback, activation, loop);
}

}  // namespace quillane
