#include "platform/appkit/appkit_alert_presenter.h"

#import <AppKit/AppKit.h>

#include "platform/alert_name_display.h"
#include "platform/appkit/foundation_strings.h"

// The target of the alert's button: ends the modal loop that shows the panel.
@interface QuillaneAlertResponder : NSObject
- (void)pressOk:(id)sender;
@end

@implementation QuillaneAlertResponder
- (void)pressOk:(id)sender {
  (void)sender;
  [NSApp stopModal];
}
@end

namespace quillane {

namespace {

// The one button of every alert; the platform's own word, as on the system's alerts.
constexpr char kOkButtonTitle[] = "OK";
// The panel's title: the application's name, as every alert window of Quillane bears it.
constexpr char kPanelTitle[] = "Quillane";

// The layout, in points, after NSAlert's: the icon on the left, the texts to its right, the
// button at the bottom right.
constexpr CGFloat kMargin = 20;
constexpr CGFloat kIconSize = 64;
constexpr CGFloat kTextWidth = 300;
constexpr CGFloat kTitleGap = 8;
constexpr CGFloat kButtonWidth = 82;
constexpr CGFloat kButtonHeight = 32;
constexpr CGFloat kButtonGap = 16;
constexpr CGFloat kBottomMargin = 14;
constexpr CGFloat kTitleFontSize = 13;
constexpr CGFloat kTextFontSize = 11;
// The push button's bezel, under the name each platform has for it (macOS deprecates GNUstep's).
#if defined(GNUSTEP)
constexpr NSBezelStyle kRoundedBezel = NSRoundedBezelStyle;
#else
constexpr NSBezelStyle kRoundedBezel = NSBezelStyleRounded;
#endif

// A label that wraps its text at the alert's text width, as high as that text needs.
NSTextField* makeLabel(NSString* text, NSFont* font) {
  NSTextField* label = [[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, kTextWidth, 10)];
  [label setEditable:NO];
  [label setSelectable:NO];
  [label setBezeled:NO];
  [label setBordered:NO];
  [label setDrawsBackground:NO];
  [label setFont:font];
  [[label cell] setWraps:YES];
  [[label cell] setLineBreakMode:NSLineBreakByWordWrapping];
  [label setStringValue:text];
  // The height the text takes when wrapped at that width, with the cell's insets.
  NSDictionary* attributes = [NSDictionary dictionaryWithObject:font forKey:NSFontAttributeName];
  // GNUstep has only the older form, without a drawing context, which macOS deprecates.
#if defined(GNUSTEP)
  const NSRect used = [text boundingRectWithSize:NSMakeSize(kTextWidth - 4, 100000)
                                         options:NSStringDrawingUsesLineFragmentOrigin
                                      attributes:attributes];
#else
  const NSRect used = [text boundingRectWithSize:NSMakeSize(kTextWidth - 4, 100000)
                                         options:NSStringDrawingUsesLineFragmentOrigin
                                      attributes:attributes
                                         context:nil];
#endif
  [label setFrameSize:NSMakeSize(kTextWidth, NSHeight(used) + 6)];
  return [label autorelease];
}

// The panel of one alert, not yet shown. Its button presses through `responder`.
NSPanel* makePanel(NSString* title, NSString* text, QuillaneAlertResponder* responder) {
  NSTextField* titleLabel = makeLabel(title, [NSFont boldSystemFontOfSize:kTitleFontSize]);
  NSTextField* textLabel = makeLabel(text, [NSFont systemFontOfSize:kTextFontSize]);
  const CGFloat textsHeight =
      NSHeight([titleLabel frame]) + kTitleGap + NSHeight([textLabel frame]);
  const CGFloat top = kBottomMargin + kButtonHeight + kButtonGap +
                      (textsHeight > kIconSize ? textsHeight : kIconSize);
  const CGFloat width = kMargin + kIconSize + kMargin + kTextWidth + kMargin;
  const CGFloat height = top + kMargin;

  // The non-activating style is given here, as the panel is made: see the header.
  NSPanel* panel = [[NSPanel alloc]
      initWithContentRect:NSMakeRect(0, 0, width, height)
                styleMask:NSWindowStyleMaskTitled | NSWindowStyleMaskNonactivatingPanel
                  backing:NSBackingStoreBuffered
                    defer:NO];
  [panel setTitle:quillane::foundationString(kPanelTitle)];
  [panel setReleasedWhenClosed:NO];
  [panel setHidesOnDeactivate:NO];
  [panel setBecomesKeyOnlyIfNeeded:NO];
  [panel setLevel:NSModalPanelWindowLevel];
  // GNUstep declares the two flags in two enumerations: each is converted on its own.
  const NSWindowCollectionBehavior everywhere =
      static_cast<NSWindowCollectionBehavior>(NSWindowCollectionBehaviorCanJoinAllSpaces) |
      static_cast<NSWindowCollectionBehavior>(NSWindowCollectionBehaviorFullScreenAuxiliary);
  [panel setCollectionBehavior:everywhere];
  NSView* content = [panel contentView];

  NSImageView* icon = [[NSImageView alloc]
      initWithFrame:NSMakeRect(kMargin, top - kIconSize, kIconSize, kIconSize)];
  [icon setImageScaling:NSImageScaleProportionallyUpOrDown];
  [icon setImage:[NSApp applicationIconImage]];
  [content addSubview:icon];
  [icon release];

  const CGFloat textX = kMargin + kIconSize + kMargin;
  [titleLabel setFrameOrigin:NSMakePoint(textX, top - NSHeight([titleLabel frame]))];
  [content addSubview:titleLabel];
  [textLabel setFrameOrigin:NSMakePoint(textX, NSMinY([titleLabel frame]) - kTitleGap -
                                                   NSHeight([textLabel frame]))];
  [content addSubview:textLabel];

  NSButton* button =
      [[NSButton alloc] initWithFrame:NSMakeRect(width - kMargin - kButtonWidth, kBottomMargin,
                                                 kButtonWidth, kButtonHeight)];
  [button setTitle:quillane::foundationString(kOkButtonTitle)];
  [button setBezelStyle:kRoundedBezel];
  [button setKeyEquivalent:@"\r"];  // Return presses OK
  [button setTarget:responder];
  [button setAction:@selector(pressOk:)];
  [content addSubview:button];
  [panel setDefaultButtonCell:[button cell]];
  [panel setInitialFirstResponder:button];
  [button release];

  [panel center];
  return [panel autorelease];
}

class AppKitAlertPresenter final : public AlertPresenter {
 public:
  // The names from the drive in `text` are shown defanged (shownText), as in the other desktop
  // alerts: an alert draws bidirectional text and line breaks like any other label.
  void runModal(const std::string& title, const AlertText& text) override {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    QuillaneAlertResponder* responder = [[QuillaneAlertResponder alloc] init];
    NSPanel* panel =
        makePanel(foundationString(title), foundationString(shownText(text)), responder);
    // runModalForWindow: makes the panel key and puts it in front; the loop ends with the button.
    [NSApp runModalForWindow:panel];
    [panel orderOut:nil];
    [responder release];
    [pool drain];
  }
};

}  // namespace

std::unique_ptr<AlertPresenter> makeAppKitAlertPresenter() {
  return std::make_unique<AppKitAlertPresenter>();
}

}  // namespace quillane
