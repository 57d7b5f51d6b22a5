// An X display that answers slowly: a proxy in this process that takes connections on a display
// of its own (a free number, reserved by its lock file as X servers reserve theirs) and forwards
// each one to a real display, every byte held back `delay` each way.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillane::testing {

class LaggingDisplay {
 public:
  // Forwards to the display `display` (":N"). Throws std::runtime_error when no display number
  // or socket can be had.
  LaggingDisplay(const std::string& display, std::chrono::milliseconds delay);
  // Closes every connection and joins every thread.
  ~LaggingDisplay();
  LaggingDisplay(const LaggingDisplay&) = delete;
  LaggingDisplay& operator=(const LaggingDisplay&) = delete;

  // The proxy's display, as for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  void acceptConnections();
  void pump(int from, int to);

  std::chrono::milliseconds delay_;
  std::string target_;
  std::string name_;
  std::string socketPath_;
  std::string lockPath_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace quillane::testing
