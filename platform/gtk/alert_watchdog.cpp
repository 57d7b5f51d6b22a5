#include "platform/gtk/alert_watchdog.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace quillane {

namespace {

sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
    sigaddset(&set, signal);
  }
  return set;
}

// Ends the process by `signal`, as its default action does, from the calling thread.
[[noreturn]] void endBy(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace

void blockWatchedSignals() {
  const sigset_t set = watchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

AlertWatchdog::AlertWatchdog(std::chrono::steady_clock::duration quietDeadline,
                             std::chrono::steady_clock::duration startLimit, int endedWhileStarting,
                             int notShownInTime, std::function<void()> cleanUp)
    : quietDeadline_(quietDeadline),
      limit_(std::chrono::steady_clock::now() + startLimit),
      mainThread_(gettid()),
      endedWhileStarting_(endedWhileStarting),
      notShownInTime_(notShownInTime),
      cleanUp_(std::move(cleanUp)) {
  blockWatchedSignals();
  thread_ = std::thread([this] { watch(); });
}

AlertWatchdog::~AlertWatchdog() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  pthread_kill(thread_.native_handle(), SIGTERM);  // wakes it at once
  thread_.join();
}

void AlertWatchdog::setCleanUp(std::function<void()> cleanUp) {
  const std::lock_guard lock(mutex_);
  cleanUp_ = std::move(cleanUp);
}

void AlertWatchdog::shown(std::function<void()> dismiss) {
  const std::lock_guard lock(mutex_);
  dismiss_ = std::move(dismiss);
  shown_ = true;
}

bool AlertWatchdog::dismissedBySignal() const {
  const std::lock_guard lock(mutex_);
  return signalled_;
}

int AlertWatchdog::dismissOnMainLoop(void* self) {
  auto* watchdog = static_cast<AlertWatchdog*>(self);
  std::function<void()> dismiss;
  {
    const std::lock_guard lock(watchdog->mutex_);
    dismiss = watchdog->dismiss_;
  }
  if (dismiss) {
    dismiss();
  }
  return G_SOURCE_REMOVE;
}

std::optional<long long> AlertWatchdog::mainThreadSwitches() const {
  std::ifstream status("/proc/self/task/" + std::to_string(mainThread_) + "/status");
  long long total = 0;
  bool found = false;
  for (std::string line; std::getline(status, line);) {
    for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      if (line.starts_with(field)) {
        total += std::atoll(line.c_str() + std::strlen(field));
        found = true;
      }
    }
  }
  return found ? std::optional(total) : std::nullopt;
}

void AlertWatchdog::watch() {
  const sigset_t set = watchedSignals();
  std::optional<long long> switches = mainThreadSwitches();
  auto lastProgress = std::chrono::steady_clock::now();
  while (true) {
    // Wakes at least every 100 ms to look at the deadline.
    const timespec tick{0, 100 * 1000 * 1000};
    const int signal = sigtimedwait(&set, nullptr, &tick);
    std::unique_lock lock(mutex_);
    if (stopping_) {
      return;
    }
    if (signal > 0 && signal != SIGTERM) {
      if (cleanUp_) {
        cleanUp_();
      }
      endBy(signal);
    }
    if (shown_) {
      if (signal == SIGTERM && !signalled_) {
        signalled_ = true;
        g_main_context_invoke(nullptr, &AlertWatchdog::dismissOnMainLoop, this);
      }
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (const std::optional<long long> seen = mainThreadSwitches(); seen && seen != switches) {
      switches = seen;
      lastProgress = now;
    }
    const bool late = now - lastProgress >= quietDeadline_ || now >= limit_;
    if (signal == SIGTERM || late) {
      if (cleanUp_) {
        cleanUp_();
      }
      _exit(signal == SIGTERM ? endedWhileStarting_ : notShownInTime_);
    }
  }
}

}  // namespace quillane
