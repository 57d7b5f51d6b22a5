// The AppKit application's tasks (asyncAfter) come from the run loop, in the modes in which
// alerts run as well as the default one: a task still runs while an alert's modal loop is up,
// also when that loop was itself entered from a task, as the welcome's and the held links'
// alerts are. The run loop is driven here by hand, without NSApp, in the mode of a modal panel.

#include "platform/appkit/appkit_application.h"

#import <AppKit/AppKit.h>  // NSModalPanelRunLoopMode
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillane {
namespace {

using std::chrono::milliseconds;

// Runs the current run loop in `mode` until `done` answers true, for at most 20 s.
void runUntil(NSString* mode, const std::function<bool()>& done) {
  NSDate* limit = [NSDate dateWithTimeIntervalSinceNow:20];
  while (!done() && [limit timeIntervalSinceNow] > 0) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    [[NSRunLoop currentRunLoop] runMode:mode beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
    [pool drain];
  }
}

TEST(AppKitApplicationTest, ATaskRunsInsideTheModalLoopOfAnotherTaskAndEachRunsOnce) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  const std::unique_ptr<Application> app = makeAppKitApplication();
  std::vector<std::string> order;
  bool outerDone = false;
  app->asyncAfter(milliseconds(0), [&] {
    order.push_back("outer begins");
    bool innerDone = false;
    app->asyncAfter(milliseconds(10), [&] {
      order.push_back("inner");
      innerDone = true;
    });
    // As an alert's modal loop does; the outer task's own timer is due in this mode too.
    runUntil(NSModalPanelRunLoopMode, [&] { return innerDone; });
    order.push_back("outer ends");
    outerDone = true;
  });
  runUntil(NSDefaultRunLoopMode, [&] { return outerDone; });
  // And nothing runs again afterwards.
  [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode
                           beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
  EXPECT_EQ(order, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
  [pool drain];
}

TEST(AppKitApplicationTest, TasksRunInTheOrderOfTheirDelaysNotOfTheirCalls) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  const std::unique_ptr<Application> app = makeAppKitApplication();
  std::vector<int> order;
  app->asyncAfter(milliseconds(200), [&] { order.push_back(200); });
  app->asyncAfter(milliseconds(0), [&] { order.push_back(0); });
  app->asyncAfter(milliseconds(50), [&] { order.push_back(50); });
  runUntil(NSDefaultRunLoopMode, [&] { return order.size() == 3; });
  EXPECT_EQ(order, (std::vector<int>{0, 50, 200}));
  [pool drain];
}

}  // namespace
}  // namespace quillane
