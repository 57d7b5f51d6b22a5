#include "tests/desktop/wayland_compositor.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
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

constexpr uid_t kNobody = 65534;

// Prints one line per application window of the tree that `swaymsg -t get_tree` wrote into the
// file named by its argument: its app id, a tab, its title.
constexpr char kListToplevels[] = R"(import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        print("%s\t%s" % (node.get("app_id") or "", node.get("name") or ""))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(open(sys.argv[1])))
)";

// Prints the title of the window that has the focus in the tree that `swaymsg -t get_tree` wrote
// into the file named by its argument.
constexpr char kFocusedToplevel[] = R"(import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid") and node.get("focused"):
        print(node.get("name") or "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(open(sys.argv[1])))
)";

// The first entry of `folder` whose name starts with `prefix` and does not end in `.lock`.
std::string entryStartingWith(const std::string& folder, const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && !name.ends_with(".lock")) {
      return name;
    }
  }
  return "";
}

// Presses a button through the accessibility bus: application name, a text the window shows (a
// message dialog's accessible name is its kind, "Information", not its title) and the button's
// label as arguments; exit status 0 once pressed, 1 when none was found.
constexpr char kPressButton[] = R"(import sys, pyatspi
application, title, label = sys.argv[1:4]
def find(node, role, name):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == role and child.name == name:
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == application:
        for window in app:
            button = find(window, "push button", label) if window is not None else None
            if button is not None and find(window, "label", title) is not None:
                button.queryAction().doAction(0)
                sys.exit(0)
sys.exit(1)
)";

std::string madeTemporaryFolder(const char* name) {
  std::string pattern = std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("cannot make ") + name);
  }
  return pattern;
}

// The parent's id of process `pid`, or -1 when it has ended.
pid_t parentOf(pid_t pid) {
  const std::optional<ProcessStatus> status = processStatus(pid);
  return status && status->state != 'Z' ? status->parent : -1;
}

}  // namespace

std::vector<pid_t> descendantsOf(pid_t root) {
  const std::vector<ProcessStatus> all = listProcesses();
  std::vector<pid_t> found{root};
  for (size_t next = 0; next < found.size(); ++next) {
    for (const ProcessStatus& status : all) {
      if (status.state != 'Z' && status.parent == found[next]) {
        found.push_back(status.pid);
      }
    }
  }
  found.erase(found.begin());
  return found;
}

void endProcesses(const std::vector<pid_t>& pids) {
  const auto ended = [](pid_t pid) {
    waitpid(pid, nullptr, WNOHANG);
    return parentOf(pid) == -1;
  };
  for (const pid_t pid : pids) {
    if (!ended(pid)) {
      kill(pid, SIGTERM);
    }
  }
  for (const pid_t pid : pids) {
    for (int look = 0; look < 100 && !ended(pid); ++look) {
      std::this_thread::sleep_for(20ms);
    }
    if (!ended(pid)) {
      kill(pid, SIGKILL);
      for (int look = 0; look < 100 && !ended(pid); ++look) {
        std::this_thread::sleep_for(20ms);
      }
    }
  }
}

SwayCompositor::SwayCompositor(const std::string& outputPrefix) : outputPrefix_(outputPrefix) {
  // Below the temporary folder itself, which others may enter, not the session's private one.
  runtimeDir_ = madeTemporaryFolder("quillane-sway");
  const std::string config = runtimeDir_ + "/config";
  std::ofstream(config) << "# no bar, no background: nothing but the compositor\n";
  if (chown(runtimeDir_.c_str(), kNobody, kNobody) != 0 || chmod(runtimeDir_.c_str(), 0700) != 0 ||
      chmod(config.c_str(), 0644) != 0) {
    throw std::runtime_error("cannot hand sway's runtime folder over");
  }
  sway_ = std::make_unique<ChildProcess>(
      "/usr/bin/setpriv",
      std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                               "/usr/bin/sway", "--config", config},
      Environment{{"PATH", "/usr/bin:/bin"},
                  {"HOME", runtimeDir_},
                  {"XDG_RUNTIME_DIR", runtimeDir_},
                  {"WLR_BACKENDS", "headless"},
                  {"WLR_RENDERER", "pixman"},
                  {"WLR_LIBINPUT_NO_DEVICES", "1"}},
      outputPrefix);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while ((socket_.empty() || commandSocket_.empty()) &&
         std::chrono::steady_clock::now() < deadline && !sway_->waitForExit(0ms)) {
    std::this_thread::sleep_for(20ms);
    socket_ = entryStartingWith(runtimeDir_, "wayland-");
    const std::string command = entryStartingWith(runtimeDir_, "sway-ipc.");
    commandSocket_ = command.empty() ? "" : runtimeDir_ + "/" + command;
  }
  if (socket_.empty() || commandSocket_.empty()) {
    const std::string errors = sway_->standardError();
    sway_.reset();
    throw std::runtime_error("sway did not start: " + errors);
  }
}

SwayCompositor::~SwayCompositor() {
  if (keyboardInput_ >= 0) {
    close(keyboardInput_);
  }
  keyboard_.reset();
  sway_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(runtimeDir_, ignored);
}

Environment SwayCompositor::clientEnvironment(Environment environment) const {
  environment.erase("DISPLAY");
  environment["WAYLAND_DISPLAY"] = socket_;
  environment["XDG_RUNTIME_DIR"] = runtimeDir_;
  environment["GDK_BACKEND"] = "wayland";
  return environment;
}

Environment SwayCompositor::toolEnvironment() const {
  return {{"PATH", "/usr/bin:/bin"},
          {"WAYLAND_DISPLAY", socket_},
          {"XDG_RUNTIME_DIR", runtimeDir_},
          {"SWAYSOCK", commandSocket_}};
}

std::vector<SwayCompositor::Toplevel> SwayCompositor::toplevels() {
  const ProcessResult tree =
      runProcess("/usr/bin/swaymsg", {"--raw", "--type", "get_tree"}, toolEnvironment());
  const std::string treeFile = runtimeDir_ + ".tree.json";
  std::ofstream(treeFile, std::ios::trunc) << tree.standardOutput;
  const ProcessResult listed =
      runProcess("/usr/bin/python3", {"-c", kListToplevels, treeFile}, toolEnvironment());
  std::filesystem::remove(treeFile);
  std::vector<Toplevel> found;
  for (const std::string& line : lines(listed.standardOutput)) {
    const std::string::size_type tab = line.find('\t');
    if (tab != std::string::npos) {
      found.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
  }
  return found;
}

std::optional<SwayCompositor::Toplevel> SwayCompositor::waitForToplevel(
    const std::string& title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    std::vector<Toplevel> matching;
    for (const Toplevel& toplevel : toplevels()) {
      if (toplevel.title == title) {
        matching.push_back(toplevel);
      }
    }
    if (matching.size() == 1) {
      return matching.front();
    }
    if (!matching.empty() || std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }
}

void SwayCompositor::attachKeyboard() {
  const std::array<int, 2> input = closeOnExecPipe();
  try {
    keyboard_ = std::make_unique<ChildProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "exec /usr/bin/wtype - <&3 3<&-"},
        toolEnvironment(), outputPrefix_ + "-keyboard", input[0]);
  } catch (const std::runtime_error&) {
    close(input[0]);
    close(input[1]);
    throw;
  }
  close(input[0]);
  keyboardInput_ = input[1];
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (runProcess("/usr/bin/swaymsg", {"--raw", "--type", "get_seats"}, toolEnvironment())
             .standardOutput.find("\"keyboard\"") == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || keyboard_->waitForExit(0ms)) {
      throw std::runtime_error("the keyboard did not come: " + keyboard_->standardError());
    }
    std::this_thread::sleep_for(20ms);
  }
}

bool SwayCompositor::typeOnKeyboard(const std::string& text) {
  if (keyboardInput_ < 0) {
    return false;
  }
  const bool written =
      write(keyboardInput_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(keyboardInput_);
  keyboardInput_ = -1;
  return written && keyboard_->waitForExit(30s) == 0;
}

bool SwayCompositor::waitForFocus(const std::string& title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const ProcessResult tree =
        runProcess("/usr/bin/swaymsg", {"--raw", "--type", "get_tree"}, toolEnvironment());
    const std::string treeFile = runtimeDir_ + ".focus.json";
    std::ofstream(treeFile, std::ios::trunc) << tree.standardOutput;
    const ProcessResult focused =
        runProcess("/usr/bin/python3", {"-c", kFocusedToplevel, treeFile}, toolEnvironment());
    std::filesystem::remove(treeFile);
    if (focused.standardOutput == title + "\n") {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
}

bool SwayCompositor::closeWindowsOf(const std::string& appId) {
  return runProcess("/usr/bin/swaymsg", {"[app_id=\"^" + appId + "$\"]", "kill"}, toolEnvironment())
             .exitStatus == 0;
}

}  // namespace quillane::testing

namespace quillane::testing {

namespace {
constexpr char kWestonSocket[] = "quillane-test-weston";
}  // namespace

WestonCompositor::WestonCompositor(const std::string& outputPrefix)
    : runtimeDir_(madeTemporaryFolder("quillane-weston")) {
  chmod(runtimeDir_.c_str(), 0700);
  weston_ = std::make_unique<ChildProcess>(
      "/usr/bin/weston",
      std::vector<std::string>{"--backend=headless-backend.so", "--use-pixman",
                               std::string("--socket=") + kWestonSocket, "--idle-time=0",
                               "--debug"},
      Environment{
          {"PATH", "/usr/bin:/bin"}, {"HOME", runtimeDir_}, {"XDG_RUNTIME_DIR", runtimeDir_}},
      outputPrefix);
  const std::string socket = runtimeDir_ + "/" + kWestonSocket;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline &&
         !weston_->waitForExit(0ms)) {
    std::this_thread::sleep_for(20ms);
  }
  if (!std::filesystem::exists(socket)) {
    const std::string errors = weston_->standardError();
    stop();
    throw std::runtime_error("weston did not start: " + errors);
  }
}

WestonCompositor::~WestonCompositor() {
  stop();
  std::error_code ignored;
  std::filesystem::remove_all(runtimeDir_, ignored);
}

void WestonCompositor::stop() {
  if (!weston_) {
    return;
  }
  const std::vector<pid_t> clients = descendantsOf(weston_->pid());
  weston_.reset();
  endProcesses(clients);
}

Environment WestonCompositor::clientEnvironment(Environment environment) const {
  environment.erase("DISPLAY");
  environment["WAYLAND_DISPLAY"] = kWestonSocket;
  environment["XDG_RUNTIME_DIR"] = runtimeDir_;
  environment["GDK_BACKEND"] = "wayland";
  return environment;
}

std::vector<SwayCompositor::Toplevel> WestonCompositor::toplevels() {
  const ProcessResult graph = runProcess("/usr/bin/weston-debug", {"scene-graph"},
                                         {{"PATH", "/usr/bin:/bin"},
                                          {"WAYLAND_DISPLAY", kWestonSocket},
                                          {"XDG_RUNTIME_DIR", runtimeDir_}});
  // "View 0 (role xdg_toplevel, PID 7, surface ID 7, top-level window 'Titre' of quillane, ...):"
  static constexpr std::string_view kOpening = "top-level window '";
  static constexpr std::string_view kClosing = "' of ";
  std::vector<SwayCompositor::Toplevel> found;
  for (const std::string& line : lines(graph.standardOutput)) {
    const std::string::size_type opening = line.find(kOpening);
    const std::string::size_type closing = line.rfind(kClosing);
    if (opening == std::string::npos || closing == std::string::npos || closing < opening) {
      continue;
    }
    const std::string::size_type titleStart = opening + kOpening.size();
    const std::string::size_type appStart = closing + kClosing.size();
    found.push_back({line.substr(appStart, line.find(',', appStart) - appStart),
                     line.substr(titleStart, closing - titleStart)});
  }
  return found;
}

std::optional<SwayCompositor::Toplevel> WestonCompositor::waitForToplevel(
    const std::string& title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    for (const SwayCompositor::Toplevel& toplevel : toplevels()) {
      if (toplevel.title == title) {
        return toplevel;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }
}

AccessibilityBus::AccessibilityBus(const std::string& outputPrefix) {
  const std::string runtime = home_.makeFolder("runtime");
  chmod(runtime.c_str(), 0700);
  const Environment environment{
      {"PATH", "/usr/bin:/bin"},
      {"HOME", home_.path()},
      {"XDG_RUNTIME_DIR", runtime},
      {"DBUS_SESSION_BUS_ADDRESS",
       std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : ""}};
  launcher_ = std::make_unique<ChildProcess>("/usr/libexec/at-spi-bus-launcher",
                                             std::vector<std::string>{"--launch-immediately"},
                                             environment, outputPrefix);
  const ProcessResult waited = runProcess(
      "/usr/bin/gdbus", {"wait", "--session", "--timeout", "30", "org.a11y.Bus"}, environment, 40s);
  if (waited.exitStatus != 0) {
    throw std::runtime_error("the accessibility bus did not come: " + launcher_->standardError());
  }
}

AccessibilityBus::~AccessibilityBus() {
  std::vector<pid_t> started = descendantsOf(launcher_->pid());
  // The bus starts its registry through a double fork, so the registry is a child of this
  // process (a subreaper), not of the launcher.
  for (const pid_t child : descendantsOf(getpid())) {
    if (parentOf(child) == getpid() &&
        readFile("/proc/" + std::to_string(child) + "/comm") == "at-spi2-registr\n") {
      started.push_back(child);
    }
  }
  launcher_.reset();
  endProcesses(started);
}

bool AccessibilityBus::press(const std::string& application, const std::string& title,
                             const std::string& button) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return runProcess("/usr/bin/python3", {"-c", kPressButton, application, title, button},
                    {{"PATH", "/usr/bin:/bin"}, {"DBUS_SESSION_BUS_ADDRESS", bus ? bus : ""}})
             .exitStatus == 0;
}

}  // namespace quillane::testing
