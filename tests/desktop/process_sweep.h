// Ending every process of one test run, wherever it was started from. File managers started by a
// bus fork helpers of their own, and some leave their session (Dolphin starts each window as a
// `dolphin --new-window` process in a session of its own), so neither the process tree nor the
// session finds them all. Every process started for the run inherits one marker variable in its
// environment, and the sweep ends each process that carries it, by its PID.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillane::testing {

// The processes other than this one whose initial environment holds the entry `entry`
// ("NAME=value"), as far as /proc lets this process read them.
std::vector<pid_t> processesWithEnvironmentEntry(const std::string& entry);

// Sends SIGTERM to each process with `entry`, SIGKILL to those still there after two seconds, and
// reaps those that are children of this process. Returns the PIDs it signalled.
std::vector<pid_t> endProcessesWithEnvironmentEntry(const std::string& entry);

}  // namespace quillane::testing
