// WatchedProcess: a program started in the background whose output a test reads as it comes,
// for runs that may never end on their own (a process stuck in the kernel on a stalled mount).
//
// The destructor kills the process by its PID and reaps it, waiting at most a few seconds: a
// process whose thread is stuck in the kernel cannot be reaped until that wait ends, so tests
// end the cause (the stalled file system) before the WatchedProcess goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillane::testing {

class WatchedProcess {
 public:
  // Starts `program` with `arguments` and exactly `environment`, standard input from /dev/null,
  // standard output into a pipe that readLine reads, standard error into this process's own.
  // Throws std::runtime_error when it cannot be started.
  WatchedProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment);
  ~WatchedProcess();
  WatchedProcess(const WatchedProcess&) = delete;
  WatchedProcess& operator=(const WatchedProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next line of standard output with its line feed, or nothing when none is complete by
  // `deadline` or the output ends first.
  std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline);

  // The exit status once the process has exited, waiting at most `limit`; nothing when it is
  // still there (or ended by a signal). Reaps the process.
  std::optional<int> waitForExit(std::chrono::milliseconds limit);

  // The state letter of the process's main thread from /proc (R, S, D, Z, ...), or nothing when
  // it has been reaped.
  std::optional<char> mainThreadState() const;

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
  bool reaped_ = false;
};

}  // namespace quillane::testing
