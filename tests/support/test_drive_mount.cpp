#include "tests/support/test_drive_mount.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/spawn.h"

namespace quillane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A path as mountinfo writes it: space, tab, line feed and backslash in octal.
std::string mountInfoEscaped(const std::string& path) {
  std::string out;
  for (const char c : path) {
    switch (c) {
      case ' ':
        out += "\\040";
        break;
      case '\t':
        out += "\\011";
        break;
      case '\n':
        out += "\\012";
        break;
      case '\\':
        out += "\\134";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Waits for `pid` to end for at most `limit`; true when it was reaped.
bool reap(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      return true;
    }
    if (Clock::now() >= end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

bool isMountPoint(const std::string& path) {
  std::ifstream table("/proc/self/mountinfo");
  const std::string wanted = mountInfoEscaped(path);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    if (fields >> id >> parent >> device >> root >> mountPoint && mountPoint == wanted) {
      return true;
    }
  }
  return false;
}

TestDriveMount::TestDriveMount(const std::string& program, const std::string& mountPoint, Mode mode,
                               const Options& options)
    : mountPoint_(mountPoint) {
  std::vector<std::string> arguments;
  if (mode == Mode::stalled) {
    arguments.push_back("--stall");
  } else if (mode == Mode::stallingOtherCallers) {
    arguments.push_back("--stall-other-callers");
  }
  if (!options.source.empty()) {
    arguments.insert(arguments.end(), {"--source", options.source});
  }
  if (options.latencyMs > 0) {
    arguments.insert(arguments.end(), {"--latency-ms", std::to_string(options.latencyMs)});
  }
  if (!options.log.empty()) {
    arguments.insert(arguments.end(), {"--log", options.log});
  }
  arguments.push_back(mountPoint);
  server_ = spawnProcess(program, arguments, {{"PATH", "/usr/bin:/bin"}});
  mounted_ = true;  // from here on, take it down whatever happens
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!isMountPoint(mountPoint_)) {
    int status = 0;
    if (waitpid(server_, &status, WNOHANG) == server_) {
      server_ = -1;
      takeDown();
      throw std::runtime_error(program + " ended before mounting " + mountPoint_);
    }
    if (Clock::now() >= end) {
      takeDown();
      throw std::runtime_error(program + " did not mount " + mountPoint_ + " within 10 s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TestDriveMount::~TestDriveMount() {
  takeDown();
}

void TestDriveMount::killServer() {
  if (server_ > 0) {
    kill(server_, SIGKILL);
    reap(server_, std::chrono::seconds(10));
    server_ = -1;
  }
}

void TestDriveMount::takeDown() {
  if (mounted_) {
    // Lazy: the mount leaves the tree at once, without waiting for the file system to answer.
    try {
      runProcess("/usr/bin/fusermount3", {"-u", "-z", mountPoint_}, {{"PATH", "/usr/bin:/bin"}},
                 std::chrono::seconds(10));
    } catch (const std::runtime_error&) {
      // No fusermount3: the server still goes below, which at least fails what waits on it.
    }
    mounted_ = false;
  }
  killServer();
}

}  // namespace quillane::testing
