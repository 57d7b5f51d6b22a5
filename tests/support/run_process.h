// Runs a program to its end and captures what it printed, for the end-to-end tests.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillane::testing {

struct ProcessResult {
  // The exit status, or -1 when the process did not exit normally (signal, timeout).
  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
  std::chrono::milliseconds elapsed{0};
};

// Runs `program` with `arguments` and exactly the environment `environment` (nothing is
// inherited), standard input closed. A process still running after `timeout` is killed.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace quillane::testing
