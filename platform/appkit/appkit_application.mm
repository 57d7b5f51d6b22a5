#include "platform/appkit/appkit_application.h"

#import <AppKit/AppKit.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/foundation_strings.h"

namespace quillane {
class AppKitApplication;
}

// Receives NSApplication's callbacks and passes them on to the C++ application object.
@interface QuillaneApplicationDelegate : NSObject <NSApplicationDelegate> {
  quillane::AppKitApplication* _application;
}
- (id)initWithApplication:(quillane::AppKitApplication*)application;
@end

// One task of asyncAfter: the target of a one-shot NSTimer, which retains it until the timer is
// invalidated. The task runs once: a timer scheduled in several modes is still due in the modal
// one while its task runs an alert, and GNUstep invalidates it only after the task returns.
@interface QuillaneTimerTask : NSObject {
  std::function<void()>* _task;
}
- (id)initWithTask:(std::function<void()>)task;
- (void)fire:(NSTimer*)timer;
@end

namespace quillane {

class AppKitApplication final : public Application {
 public:
  explicit AppKitApplication(std::function<bool()> endsAtOnce)
      : endsAtOnce_(std::move(endsAtOnce)) {}

  void run(ApplicationDelegate& delegate, std::vector<std::string> links) override {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    delegate_ = &delegate;
    if (!links.empty()) {
      linksArrived(std::move(links));
    }
    NSApplication* app = makeAccessoryApplication();
    QuillaneApplicationDelegate* appDelegate =
        [[QuillaneApplicationDelegate alloc] initWithApplication:this];
    [app setDelegate:appDelegate];
    [app run];
    [app setDelegate:nil];
    [appDelegate release];
    delegate_ = nullptr;
    [pool drain];
  }

  // A timer, not the main dispatch queue: the main queue is serial, so a block of it that runs an
  // alert's modal loop (as the welcome and the held links do) keeps every later block of the
  // queue waiting until the alert is dismissed. Timers fire in nested run loops, in each mode
  // they are scheduled in: the default one, and the modal-panel one in which alerts run.
  void asyncAfter(std::chrono::milliseconds delay, std::function<void()> task) override {
    const double seconds = std::chrono::duration<double>(delay).count();
    QuillaneTimerTask* target = [[QuillaneTimerTask alloc] initWithTask:std::move(task)];
    NSTimer* timer = [NSTimer timerWithTimeInterval:seconds
                                             target:target
                                           selector:@selector(fire:)
                                           userInfo:nil
                                            repeats:NO];
    [target release];
    NSRunLoop* loop = [NSRunLoop currentRunLoop];
    [loop addTimer:timer forMode:NSDefaultRunLoopMode];
    [loop addTimer:timer forMode:NSModalPanelRunLoopMode];
  }

  void terminate() override {
    if (endsAtOnce_ && endsAtOnce_()) {
      // NSApp's terminate: ends the process with exit(), which runs destructors and atexit
      // handlers; with abandoned work that may still wake, the process ends here instead.
      std::fflush(stdout);
      std::fflush(stderr);
      _exit(0);
    }
    [NSApp terminate:nil];
  }

  void activate() override {
#if defined(GNUSTEP)
    // GNUstep has only the older call.
    [NSApp activateIgnoringOtherApps:YES];
#else
    if (@available(macOS 14.0, *)) {
      [NSApp activate];
    } else {
      [NSApp activateIgnoringOtherApps:YES];
    }
#endif
  }

  // The end of launch: the delegate first, so that its timer is armed, then any links that came
  // before it, from the run loop.
  void didFinishLaunching() {
    launched_ = true;
#if defined(GNUSTEP)
    listenInModalLoops();
#endif
    delegate_->applicationDidFinishLaunching();
    if (linksPending_) {
      asyncAfter(std::chrono::milliseconds(0), [this] {
        std::vector<std::string> links = std::move(pending_);
        pending_.clear();
        linksPending_ = false;
        delegate_->applicationOpenLinks(links);
      });
    }
  }

  // Links from an open event: held until the end of launch and handed over just after it; later
  // ones at once, also from inside an alert's modal loop (the delegate queues them behind the
  // link it is showing). An empty list counts too: the delegate then ends the application without
  // a welcome. Links that come while earlier ones are still held join them, so that the delegate
  // gets every delivery in the order it came.
  void linksArrived(std::vector<std::string> links) {
    if (!launched_ || linksPending_) {
      linksPending_ = true;
      pending_.insert(pending_.end(), links.begin(), links.end());
      return;
    }
    delegate_->applicationOpenLinks(links);
  }

 private:
  // The shared application, with no Dock icon and no menu bar.
  static NSApplication* makeAccessoryApplication() {
#if defined(GNUSTEP)
    // GNUstep has no activation policy. The nearest is no application icon, which it reads from
    // the defaults as the application object is made.
    [[NSUserDefaults standardUserDefaults]
        registerDefaults:[NSDictionary dictionaryWithObject:[NSNumber numberWithBool:YES]
                                                     forKey:@"GSSuppressAppIcon"]];
    return [NSApplication sharedApplication];
#else
    NSApplication* app = [NSApplication sharedApplication];
    [app setActivationPolicy:NSApplicationActivationPolicyAccessory];
    return app;
#endif
  }

#if defined(GNUSTEP)
  // GNUstep's workspace hands a running application more documents through the listener that
  // the application registers as it launches (a distributed-objects connection), which answers
  // in the default run-loop mode only. macOS delivers open events inside an alert's modal loop
  // too: the listener answers there as well, so that a link handed over under an alert reaches
  // the delegate then, as on macOS, rather than after the application has ended.
  static void listenInModalLoops() {
    NSArray* connections = [NSConnection allConnections];
    for (NSUInteger i = 0; i < [connections count]; ++i) {
      [[connections objectAtIndex:i] addRequestMode:NSModalPanelRunLoopMode];
    }
  }
#endif

  std::function<bool()> endsAtOnce_;
  ApplicationDelegate* delegate_ = nullptr;
  bool launched_ = false;
  bool linksPending_ = false;
  std::vector<std::string> pending_;
};

std::unique_ptr<Application> makeAppKitApplication(std::function<bool()> endsAtOnce) {
  return std::make_unique<AppKitApplication>(std::move(endsAtOnce));
}

}  // namespace quillane

@implementation QuillaneApplicationDelegate

- (id)initWithApplication:(quillane::AppKitApplication*)application {
  if ((self = [super init]) != nil) {
    _application = application;
  }
  return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  _application->didFinishLaunching();
}

- (void)application:(NSApplication*)app openURLs:(NSArray*)urls {
  (void)app;
  std::vector<std::string> links;
  for (NSUInteger i = 0; i < [urls count]; ++i) {
    links.push_back(quillane::utf8String([[urls objectAtIndex:i] absoluteString]));
  }
  _application->linksArrived(std::move(links));
}

// GNUstep hands the command-line arguments here, in order. On macOS links always come through
// application:openURLs:, which takes precedence when a delegate has both.
- (void)application:(NSApplication*)app openFiles:(NSArray*)names {
  (void)app;
  std::vector<std::string> links;
  for (NSUInteger i = 0; i < [names count]; ++i) {
    links.push_back(quillane::utf8String([names objectAtIndex:i]));
  }
  _application->linksArrived(std::move(links));
}

// GNUstep's workspace hands a running application one more document here, through the listener
// that the application registers under its name (GSListener). On macOS, again, links come through
// application:openURLs: alone.
- (BOOL)application:(NSApplication*)app openFile:(NSString*)name {
  (void)app;
  _application->linksArrived({quillane::utf8String(name)});
  return YES;
}

@end

@implementation QuillaneTimerTask

- (id)initWithTask:(std::function<void()>)task {
  if ((self = [super init]) != nil) {
    _task = new std::function<void()>(std::move(task));
  }
  return self;
}

- (void)dealloc {
  delete _task;
  [super dealloc];
}

- (void)fire:(NSTimer*)timer {
  std::function<void()>* task = _task;
  _task = nullptr;
  [timer invalidate];  // releases this target: nothing below may touch it
  if (task != nullptr) {
    (*task)();
    delete task;
  }
}

@end
