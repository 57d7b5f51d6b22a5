#include "app/disk_deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kLimit{200};

// Work that runs for `length`, giving a sign of progress every 20 ms when `reports` is set, and
// stopping early once the caller has stopped waiting.
struct Work {
  std::chrono::milliseconds length;
  bool reports;
  std::shared_ptr<std::atomic<bool>> sawAbandoned = std::make_shared<std::atomic<bool>>(false);
  int operator()() const {
    for (const auto end = Clock::now() + length; Clock::now() < end;) {
      if (DiskDeadline::abandoned()) {
        sawAbandoned->store(true);
        return 0;
      }
      if (reports) {
        DiskDeadline::progress();
      }
      std::this_thread::sleep_for(20ms);
    }
    return 7;
  }
};

TEST(DiskDeadlineTest, ProgressGivesTheLimitAnewUpToTheTotal) {
  struct Case {
    const char* name;
    Work work;
    bool answers;
    std::chrono::milliseconds waitsAtLeast;
  } cases[] = {
      {"quick work", {50ms, false}, true, 0ms},
      {"silent past the limit", {3 * kLimit, false}, false, kLimit},
      {"reporting past the limit", {3 * kLimit, true}, true, 3 * kLimit},
      {"reporting past the total", {10 * kLimit, true}, false, kDiskWorkTotalFactor * kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = Clock::now();
    std::optional<int> result;
    {
      const auto deadline = std::make_unique<DiskDeadline>(kLimit);
      result = deadline->run(c.work);
      const auto waited = Clock::now() - start;
      EXPECT_GE(waited, c.waitsAtLeast);
      EXPECT_LT(waited, c.waitsAtLeast + kLimit + 500ms);
      EXPECT_EQ(deadline->abandonedWork(), !c.answers);
    }  // joins abandoned work, which ends once it sees it was abandoned
    EXPECT_EQ(result, c.answers ? std::optional(7) : std::nullopt);
    EXPECT_EQ(c.work.sawAbandoned->load(), !c.answers);
  }
}

// The total holds to within a fraction of one limit, however often the work reports: a wait that
// only looked at the total after each stall window would run about one limit past it. The limit
// is long here so that the fraction allowed stays well above a loaded machine's wake-up delays.
TEST(DiskDeadlineTest, TheTotalEndsTheWaitOnTime) {
  constexpr std::chrono::milliseconds limit{1500};
  const Work work{10 * limit, true};
  const auto start = Clock::now();
  const auto deadline = std::make_unique<DiskDeadline>(limit);
  EXPECT_EQ(deadline->run(work), std::nullopt);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, kDiskWorkTotalFactor * limit);
  EXPECT_LT(waited, kDiskWorkTotalFactor * limit + limit / 2);
}

TEST(DiskDeadlineTest, SignalsOffTheWorkerDoNothing) {
  DiskDeadline::progress();
  EXPECT_FALSE(DiskDeadline::abandoned());
}

}  // namespace
}  // namespace quillane
