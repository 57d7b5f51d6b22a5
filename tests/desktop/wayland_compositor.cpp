#include "tests/desktop/wayland_compositor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/run_process.h"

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

}  // namespace

SwayCompositor::SwayCompositor(const std::string& outputPrefix) {
  // Below the temporary folder itself, which others may enter, not the session's private one.
  std::string pattern = std::filesystem::temp_directory_path() / "quillane-sway-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make sway's runtime folder");
  }
  runtimeDir_ = pattern;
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

bool SwayCompositor::pressReturn(const std::string& title) {
  const auto isUp = [&] {
    for (const Toplevel& toplevel : toplevels()) {
      if (toplevel.title == title) {
        return true;
      }
    }
    return false;
  };
  for (int attempt = 0; attempt < 10; ++attempt) {
    // A lone Return is not acted on: the key that follows lets it through.
    runProcess("/usr/bin/wtype", {"-k", "Return", "-k", "Shift_L"}, toolEnvironment());
    for (int look = 0; look < 10; ++look) {
      if (!isUp()) {
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
  }
  return false;
}

}  // namespace quillane::testing
