#include "tests/desktop/process_sweep.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace quillane::testing {

namespace {

using namespace std::chrono_literals;

bool holdsEntry(const std::string& environment, const std::string& entry) {
  std::string_view rest(environment);
  while (!rest.empty()) {
    const std::string_view::size_type end = rest.find('\0');
    if (rest.substr(0, end) == entry) {
      return true;
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return false;
}

bool alive(pid_t pid) {
  // A zombie has ended; it only waits to be reaped.
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const std::string::size_type close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

}  // namespace

std::vector<pid_t> processesWithEnvironmentEntry(const std::string& entry) {
  std::vector<pid_t> found;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (proc == nullptr) {
    return found;
  }
  while (const dirent* item = readdir(proc)) {
    const std::string name = item->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (pid != self && holdsEntry(readFile("/proc/" + name + "/environ"), entry) && alive(pid)) {
      found.push_back(pid);
    }
  }
  closedir(proc);
  return found;
}

std::vector<pid_t> endProcessesWithEnvironmentEntry(const std::string& entry) {
  std::vector<pid_t> signalled;
  // Processes may start others while they end, so look again until none is left.
  for (int round = 0; round < 5; ++round) {
    const std::vector<pid_t> found = processesWithEnvironmentEntry(entry);
    if (found.empty()) {
      break;
    }
    for (const pid_t pid : found) {
      kill(pid, SIGTERM);
      if (std::find(signalled.begin(), signalled.end(), pid) == signalled.end()) {
        signalled.push_back(pid);
      }
    }
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline &&
           std::any_of(found.begin(), found.end(), alive)) {
      for (const pid_t pid : found) {
        waitpid(pid, nullptr, WNOHANG);
      }
      std::this_thread::sleep_for(20ms);
    }
    for (const pid_t pid : found) {
      if (alive(pid)) {
        kill(pid, SIGKILL);
      }
    }
    for (const pid_t pid : found) {
      for (int look = 0; look < 100 && alive(pid); ++look) {
        waitpid(pid, nullptr, WNOHANG);
        std::this_thread::sleep_for(10ms);
      }
      waitpid(pid, nullptr, WNOHANG);
    }
  }
  return signalled;
}

}  // namespace quillane::testing
