#include "platform/appkit/appkit_alert_presenter.h"

#import <AppKit/AppKit.h>

#include "platform/appkit/foundation_strings.h"

namespace quillane {

namespace {

// The one button of every alert; the platform's own word, as on the system's alerts.
constexpr char kOkButtonTitle[] = "OK";

class AppKitAlertPresenter final : public AlertPresenter {
 public:
  void runModal(const std::string& title, const std::string& text) override {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    showAlert(foundationString(title), foundationString(text));
    [pool drain];
  }

 private:
  // Runs one alert until its button is pressed. No style, icon or accessory is set: the
  // platform's defaults hold.
  static void showAlert(NSString* message, NSString* informative) {
    NSAlert* alert = [[NSAlert alloc] init];
    [alert setMessageText:message];
    [alert setInformativeText:informative];
    [alert addButtonWithTitle:foundationString(kOkButtonTitle)];
    [alert runModal];
    [alert release];
  }
};

}  // namespace

std::unique_ptr<AlertPresenter> makeAppKitAlertPresenter() {
  return std::make_unique<AppKitAlertPresenter>();
}

}  // namespace quillane
