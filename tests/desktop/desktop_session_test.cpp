// The test desktop's promise that matters when a test binary dies: what it started goes too.

#include "tests/desktop/desktop_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DesktopSession;

constexpr char kPidFile[] = "QUILLANE_TEST_PID_FILE";

// True once `pid` has gone, reaping it when it ends up a child of this process (the subreaper).
bool endsWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    waitpid(pid, nullptr, WNOHANG);
    if (kill(pid, 0) != 0) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Run only by the test below, in a desktop test binary of its own: starts a program, tells which
// processes it has started, and aborts as a sanitizer report would.
TEST(ChildProcessTest, DISABLED_AbortWithChildrenRunning) {
  DesktopSession& session = DesktopSession::current();
  const ChildProcess sleeper("sleep", {"60"}, {{"PATH", "/usr/bin:/bin"}},
                             session.scratch("sleeper"));
  std::ofstream(std::getenv(kPidFile))
      << sleeper.pid() << " " << session.x().serverPid() << std::endl;
  std::abort();
}

TEST(ChildProcessTest, ProgramsEndWithATestBinaryThatAborts) {
  testing::ScratchDir dir;
  const std::string pidFile = dir.at("pids");
  const char* home = std::getenv("HOME");
  const auto aborted = testing::runProcess(
      "/proc/self/exe",
      {"--gtest_filter=ChildProcessTest.DISABLED_AbortWithChildrenRunning",
       "--gtest_also_run_disabled_tests"},
      {{"PATH", "/usr/bin:/bin"}, {"HOME", home != nullptr ? home : "/"}, {kPidFile, pidFile}},
      60s);
  EXPECT_NE(aborted.exitStatus, 0);
  std::istringstream pids(testing::readFile(pidFile));
  pid_t sleeper = 0;
  pid_t xvfb = 0;
  ASSERT_TRUE(pids >> sleeper >> xvfb) << aborted.standardError;
  EXPECT_TRUE(endsWithin(sleeper, 20s));
  EXPECT_TRUE(endsWithin(xvfb, 20s));
}

}  // namespace
}  // namespace quillane
