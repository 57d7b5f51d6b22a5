// What ends the alert program from outside its main loop: SIGTERM (which the kernel sends when
// Quillane ends) and the signals that end a program from its terminal or its pipes (SIGINT,
// SIGHUP, SIGQUIT, SIGPIPE) at any moment, and the deadline of its start.
//
// These signals are blocked in every thread of the process (blockWatchedSignals, in main once its
// arguments are read, before any other thread starts) and taken by a thread of the watchdog's own
// (sigtimedwait), so that they act also while the main thread reads the message or waits for a
// display inside GTK's start, where no main loop runs. SIGTERM:
// - before the dialog is shown, the process ends at once, after the clean-up, with the status
//   given as `endedWhileStarting` (the alert program's kParentGone);
// - once it is shown, the dismissal runs on the main loop (g_main_context_invoke) and the program
//   ends as after OK.
// Any other of them, at any moment, runs the clean-up and ends the process by that signal, as it
// would have ended without the watchdog.
// The start's deadline follows the display's progress, not its speed: it ends the start when the
// main thread has not once woken for `quietDeadline` (it wakes for each answer of the display,
// and for nothing else while it waits for one), or when the start has lasted `startLimit` in
// all. So a display that answers each request slowly (50 ms each way makes GTK's start take
// about 12 s) still gets the dialog, while one that accepts the connection and never answers
// ends the process after the clean-up, with the status given as `notShownInTime` (the alert
// program's kNoDisplay); its caller then takes the terminal form. The main thread's wakes are its
// context switches, as /proc counts them; without /proc, the deadline counts from the start.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quillane {

// Blocks the watched signals in the calling thread, which must be the main thread and the only
// one: those that come from then on wait for the watchdog.
void blockWatchedSignals();

class AlertWatchdog {
 public:
  // Blocks the watched signals in the calling thread, which must be the main thread and the only
  // one, and starts the watchdog's thread, with `cleanUp` as for setCleanUp.
  AlertWatchdog(std::chrono::steady_clock::duration quietDeadline,
                std::chrono::steady_clock::duration startLimit, int endedWhileStarting,
                int notShownInTime, std::function<void()> cleanUp);
  // Ends the watchdog's thread; from then on SIGTERM stays blocked, and the process is ending.
  ~AlertWatchdog();
  AlertWatchdog(const AlertWatchdog&) = delete;
  AlertWatchdog& operator=(const AlertWatchdog&) = delete;

  // Runs before the process ends from the watchdog's thread (it may run on that thread while the
  // main thread is anywhere: it must only touch what it owns, and bear running beside the main
  // thread's own clean-up). Replaces the one set before; an empty function for none.
  void setCleanUp(std::function<void()> cleanUp);

  // The dialog is shown: the deadline no longer counts, and from now on SIGTERM calls `dismiss`
  // on the main loop, once. Call from the main thread.
  void shown(std::function<void()> dismiss);

  // Whether SIGTERM has come since the dialog was shown.
  bool dismissedBySignal() const;

 private:
  void watch();
  static int dismissOnMainLoop(void* self);

  // The context switches of the main thread so far, or nothing when they cannot be read.
  std::optional<long long> mainThreadSwitches() const;

  mutable std::mutex mutex_;
  std::chrono::steady_clock::duration quietDeadline_;
  std::chrono::steady_clock::time_point limit_;
  pid_t mainThread_;
  int endedWhileStarting_;
  int notShownInTime_;
  std::function<void()> cleanUp_;
  std::function<void()> dismiss_;
  bool shown_ = false;
  bool signalled_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quillane
