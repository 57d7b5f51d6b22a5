// What ends the alert program from outside its main loop: SIGTERM (which the kernel sends when
// Quillane ends) and the signals that end a program from its terminal or its pipes (SIGINT,
// SIGHUP, SIGQUIT, SIGPIPE) at any moment, and the deadline of its start.
//
// These signals are blocked in every thread of the process (blockWatchedSignals, first thing in
// main) and taken by a thread of the watchdog's own (sigtimedwait), so that they act also while
// the main thread reads the message or waits for a display inside GTK's start, where no main loop
// runs. SIGTERM:
// - before the dialog is shown, the process ends at once (status kEndedWhileStarting), after the
//   clean-up;
// - once it is shown, the dismissal runs on the main loop (g_main_context_invoke) and the program
//   ends as after OK.
// Any other of them, at any moment, runs the clean-up and ends the process by that signal, as it
// would have ended without the watchdog.
// A dialog not shown by the deadline (a display that accepts the connection and never answers)
// ends the process after the clean-up, with status kNotShownInTime; its caller then takes the
// terminal form.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace quillane {

// Blocks the watched signals in the calling thread, which must be the main thread and the only
// one: those that come from then on wait for the watchdog.
void blockWatchedSignals();

class AlertWatchdog {
 public:
  // Blocks the watched signals in the calling thread, which must be the main thread and the only
  // one, and starts the watchdog's thread, with `cleanUp` as for setCleanUp.
  AlertWatchdog(std::chrono::steady_clock::duration startDeadline, int endedWhileStarting,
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

  mutable std::mutex mutex_;
  std::chrono::steady_clock::time_point deadline_;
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
