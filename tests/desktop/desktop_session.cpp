#include "tests/desktop/desktop_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "tests/support/process_table.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawn.h"

namespace quillane::testing {

namespace {

using namespace std::chrono_literals;

DesktopSession* currentSession = nullptr;
int outputCounter = 0;

constexpr char kOpenerDesktopFile[] = "quillane-test-opener.desktop";

void writeFile(const std::string& path, const std::string& contents, mode_t mode = 0644) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  chmod(path.c_str(), mode);
}

std::string inherited(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// `argument` as one argument of a desktop entry's Exec key: in double quotes, with '"', '`', '$'
// and '\\' escaped by a backslash and '%' doubled; then, for the key's own string escapes, every
// backslash doubled.
std::string execArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    }
    quoted += c == '%' ? std::string("%%") : std::string(1, c);
  }
  quoted += '"';
  std::string escaped;
  for (const char c : quoted) {
    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return escaped;
}

// The environment of the X tools (xdotool, import).
Environment toolEnvironment(const std::string& display) {
  return {{"DISPLAY", display}, {"PATH", "/usr/bin:/bin"}, {"HOME", inherited("HOME")}};
}

std::vector<pid_t>& liveChildren() {
  static std::vector<pid_t> live;
  return live;
}

// Waits until the only children left are the ones this process started and still holds
// (ChildProcess objects), reaping the others: the handlers that Quillane launched and left
// behind, reparented here because this process is a subreaper.
void waitForLeftovers(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    bool left = false;
    for (const pid_t child : childrenOf(getpid())) {
      const auto& live = liveChildren();
      if (std::find(live.begin(), live.end(), child) != live.end()) {
        continue;
      }
      left = true;
      waitpid(child, nullptr, WNOHANG);
    }
    if (!left) {
      return;
    }
    std::this_thread::sleep_for(20ms);
  }
  throw std::runtime_error("processes left behind by Quillane did not end");
}

}  // namespace

// ChildProcess

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Environment& environment, const std::string& outputPrefix,
                           int extraFd)
    : outputPrefix_(outputPrefix) {
  std::vector<Redirection> redirections{{1, -1, outputPrefix + ".out"},
                                        {2, -1, outputPrefix + ".err"}};
  if (extraFd >= 0) {
    redirections.push_back({3, extraFd, ""});
  }
  std::vector<std::string> withParent{std::to_string(getpid()), program};
  withParent.insert(withParent.end(), arguments.begin(), arguments.end());
  pid_ = spawnProcess(QUILLANE_DIE_WITH_PARENT, withParent, environment, redirections);
  liveChildren().push_back(pid_);
}

ChildProcess::~ChildProcess() {
  if (!status_) {
    kill(pid_, SIGTERM);
    if (!waitForExit(2s)) {
      kill(pid_, SIGKILL);
      waitForExit(10s);
    }
  }
  std::erase(liveChildren(), pid_);
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (std::chrono::steady_clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  return status_;
}

std::string ChildProcess::standardOutput() const {
  return readFile(outputPrefix_ + ".out");
}
std::string ChildProcess::standardError() const {
  return readFile(outputPrefix_ + ".err");
}

// XDisplay

XDisplay::XDisplay(const std::string& outputPrefix, const std::string& screen) {
  const std::array<int, 2> announced = closeOnExecPipe();
  try {
    xvfb_ = std::make_unique<ChildProcess>(
        "Xvfb",
        std::vector<std::string>{"-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
                                 screen},
        Environment{{"PATH", "/usr/bin:/bin"}}, outputPrefix, announced[1]);
  } catch (const std::runtime_error&) {
    close(announced[0]);
    close(announced[1]);
    throw;
  }
  close(announced[1]);
  const std::optional<std::string> number = takeAnnouncedLine(announced[0], 30s);
  if (!number) {
    throw std::runtime_error("Xvfb did not start: " + xvfb_->standardError());
  }
  name_ = ":" + *number;
}

std::optional<std::string> XDisplay::waitForWindow(const std::string& title,
                                                   std::chrono::milliseconds timeout,
                                                   std::chrono::steady_clock::time_point* seenAt) {
  // Not xdotool's --sync, which looks only every half second.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto asked = std::chrono::steady_clock::now();
    const std::vector<std::string> ids = visibleWindows(title);
    if (ids.size() == 1) {
      if (seenAt != nullptr) {
        *seenAt = asked;
      }
      return ids.front();
    }
    if (!ids.empty() || std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }
}

std::vector<std::string> XDisplay::visibleWindows(const std::string& title) {
  return lines(runProcess("/usr/bin/xdotool",
                          {"search", "--onlyvisible", "--name", "^" + title + "$"},
                          toolEnvironment(name_))
                   .standardOutput);
}

bool XDisplay::screenshot(const std::string& name) {
  std::filesystem::create_directories(QUILLANE_DESKTOP_OUTPUT_DIR);
  const std::string path = std::string(QUILLANE_DESKTOP_OUTPUT_DIR) + "/" + name + ".png";
  std::filesystem::remove(path);
  const ProcessResult shot =
      runProcess("/usr/bin/import", {"-window", "root", path}, toolEnvironment(name_));
  std::error_code error;
  return shot.exitStatus == 0 && std::filesystem::file_size(path, error) > 0 && !error;
}

bool XDisplay::pressReturn(const std::string& id) {
  const auto isUp = [&] {
    const std::vector<std::string> visible =
        lines(runProcess("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", ".*"},
                         toolEnvironment(name_))
                  .standardOutput);
    return std::find(visible.begin(), visible.end(), id) != visible.end();
  };
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (runProcess("/usr/bin/xdotool", {"windowfocus", "--sync", id, "key", "Return"},
                   toolEnvironment(name_))
            .exitStatus != 0) {
      return !isUp();
    }
    for (int look = 0; look < 40; ++look) {
      if (!isUp()) {
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
  }
  return false;
}

// DesktopSession

DesktopSession::DesktopSession() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillane-desktop-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make the session folder");
  }
  root_ = std::filesystem::canonical(pattern).string();
  std::filesystem::create_directories(scratch("runtime"));
  chmod(scratch("runtime").c_str(), 0700);
  std::filesystem::create_directories(scratch("cache"));

  // The stand-in default handler for folders, and for plain files so that a file launched by
  // mistake shows up too.
  writeFile(scratch("record-launch"),
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " +
                shellQuoted(scratch("launched.log")) + "; done\n",
            0755);
  writeFile(scratch(std::string("data/applications/") + kOpenerDesktopFile),
            "[Desktop Entry]\nType=Application\nName=Stand-in opener\nExec=" +
                execArgument(scratch("record-launch")) +
                " %u\nMimeType=inode/directory;text/plain;application/octet-stream;\n"
                "NoDisplay=true\n");
  writeFile(scratch("config/mimeapps.list"),
            std::string("[Default Applications]\ninode/directory=") + kOpenerDesktopFile +
                "\ntext/plain=" + kOpenerDesktopFile +
                "\napplication/octet-stream=" + kOpenerDesktopFile + "\n");

  // The same folders for in-process use of GIO, before anything in this process reads them.
  for (const auto& [name, value] : environment(inherited("HOME"))) {
    if (name != "HOME" && name != "PATH") {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }

  display_ = std::make_unique<XDisplay>(scratch("xvfb"));
  setenv("DISPLAY", display_->name().c_str(), 1);
  currentSession = this;
}
DesktopSession::~DesktopSession() {
  currentSession = nullptr;
  display_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

DesktopSession& DesktopSession::current() {
  return *currentSession;
}

Environment DesktopSession::environment(const std::string& home) const {
  Environment environment{
      {"HOME", home},
      {"PATH", "/usr/bin:/bin"},
      {"DISPLAY", display_ ? display_->name() : ""},
      {"DBUS_SESSION_BUS_ADDRESS", inherited("DBUS_SESSION_BUS_ADDRESS")},
      {"XDG_DATA_HOME", scratch("data")},
      {"XDG_CONFIG_HOME", scratch("config")},
      {"XDG_CACHE_HOME", scratch("cache")},
      {"XDG_RUNTIME_DIR", scratch("runtime")},
      {"NO_AT_BRIDGE", "1"},
      {"GDK_BACKEND", "x11"},
      {"BROWSER", "false"},
      // No dconf: the private bus has no services to start it with.
      {"GSETTINGS_BACKEND", "memory"},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (std::getenv(name) != nullptr) {
      environment[name] = inherited(name);
    }
  }
  return environment;
}

std::vector<std::string> DesktopSession::takeDefaultHandlerLaunches() {
  waitForLeftovers(30s);
  const std::vector<std::string> launched = lines(readFile(scratch("launched.log")));
  std::filesystem::remove(scratch("launched.log"));
  return launched;
}

std::unique_ptr<ChildProcess> DesktopSession::startFileManager1Service(const std::string& answer) {
  auto service = std::make_unique<ChildProcess>(
      QUILLANE_FILE_MANAGER1_SERVICE, std::vector<std::string>{scratch("file-manager.log"), answer},
      environment(inherited("HOME")), scratch("file-manager"));
  const ProcessResult waited = runProcess(
      "/usr/bin/gdbus", {"wait", "--session", "--timeout", "30", "org.freedesktop.FileManager1"},
      environment(inherited("HOME")), 40s);
  if (waited.exitStatus != 0) {
    throw std::runtime_error("the recording FileManager1 service did not take its name: " +
                             service->standardError() + waited.standardError);
  }
  return service;
}

std::vector<std::string> DesktopSession::takeFileManager1Calls() {
  const std::vector<std::string> calls = lines(readFile(scratch("file-manager.log")));
  std::ofstream(scratch("file-manager.log"), std::ios::trunc);
  return calls;
}

QuillaneRun runQuillane(const std::vector<std::string>& links, const Environment& environment,
                        const std::string& executable) {
  DesktopSession& session = DesktopSession::current();
  const auto start = std::chrono::steady_clock::now();
  ChildProcess quillane(executable, links, environment,
                        session.scratch("quillane-" + std::to_string(++outputCounter)));
  QuillaneRun run;
  run.exitStatus = quillane.waitForExit(60s);
  run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  run.standardOutput = quillane.standardOutput();
  run.standardError = quillane.standardError();
  return run;
}

std::string fileURI(const std::string& path) {
  static constexpr char kKept[] = "/-._~!$&'()*+,;=:@";
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      uri += c;
    } else if (std::string_view(kKept).find(c) != std::string_view::npos) {
      uri += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::string::size_type start = 0;
  while (start < text.size()) {
    const std::string::size_type end = text.find('\n', start);
    result.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return result;
}

}  // namespace quillane::testing
