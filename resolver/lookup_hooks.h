// How whoever runs the lookups of the account databases (the disk deadline of the application
// shell) hears of their progress and stops them, and how long one lookup may take in all. No SQLite
// type appears here: the caller needs none, and SQLite stays the resolver's own dependency.
#pragma once

namespace quillane {

// Hooks through which whoever runs lookups hears that one is making progress and can stop one
// that is no longer wanted. Process-wide; both are called on the thread that runs the lookup,
// and either may be null.
struct LookupHooks {
  // The lookup is working, or waiting on a lock that SQLite polls: it is not stalled. Called at
  // least every few milliseconds while it is so, and quickly.
  void (*progress)() = nullptr;
  // Whether the lookup should stop now: its work is interrupted within a few microseconds, its
  // lock waits at once, and its account then knows nothing.
  bool (*stop)() = nullptr;
};

// Sets the hooks for every later lookup of the process. Safe from any thread.
void setLookupHooks(LookupHooks hooks);

// The time that one lookup gives all its accounts together, in milliseconds: the disk deadline
// waits 60 s in all for a link (app/disk_deadline.h), and the walk on disk that follows the
// lookup keeps the rest.
inline constexpr long kLookupTimeMs = 45000;

}  // namespace quillane
