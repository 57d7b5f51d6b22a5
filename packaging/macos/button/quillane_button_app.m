// "Quillane Button.app", the Safari button's container for the Mac App Store. Safari takes the
// button from the app extension inside it (QuillaneButton.appex, the same sources as the one
// inside Quillane.app); the application itself only shows one window: how to turn the button on
// in Safari, and whether Quillane.app, to which the button hands each link through the system's
// handler of tessaline: links, is installed. It quits when that window is closed.
//
// Built by scripts/build-safari-container on macOS; under GNUstep it builds too (for the checks
// of scripts/check-safari-extension), without the call into Safari.
#import <AppKit/AppKit.h>
#ifndef GNUSTEP
#import <SafariServices/SafariServices.h>
#endif

static NSString* const QLBExtensionIdentifier = @"app.quillane.QuillaneButton.SafariButton";
static NSString* const QLBQuillaneIdentifier = @"app.quillane.Quillane";
static NSString* const QLBTitle = @"Le bouton « Quillane » pour Safari";
static NSString* const QLBHowTo =
    @"Pour l'activer : dans Safari, choisissez Réglages, Extensions, puis cochez « Quillane ». "
    @"Sur une page de drive.google.com, un clic sur le bouton montre le dossier ou le fichier "
    @"dans le Finder, par l'app Quillane.";
static NSString* const QLBOpenSettings = @"Ouvrir les réglages de Safari";
static NSString* const QLBQuit = @"Quitter Quillane Button";

// The push button's bezel, under the name each platform has for it (macOS deprecates GNUstep's).
#ifdef GNUSTEP
#define QLBRoundedBezel NSRoundedBezelStyle
#else
#define QLBRoundedBezel NSBezelStyleRounded
#endif

enum { QLBWidth = 480, QLBMargin = 20, QLBGap = 12, QLBButtonWidth = 240, QLBButtonHeight = 32 };

// One sentence on the application that the system hands tessaline: links to: Quillane.app, none,
// or another one (an older application of the same scheme, which would take the button's links).
static NSString* QLBHandlerSentence(void) {
  NSURL* link = [NSURL URLWithString:@"tessaline://open?id=root"];
#ifdef GNUSTEP
  NSURL* handler = nil;  // GNUstep's workspace has no handlers of URL schemes
#else
  NSURL* handler = [[NSWorkspace sharedWorkspace] URLForApplicationToOpenURL:link];
#endif
  (void)link;
  if (handler == nil)
    return @"L'app Quillane n'est pas installée : le bouton a besoin d'elle. Téléchargez "
           @"Quillane.dmg, glissez Quillane dans Applications et ouvrez-la une fois.";
  if ([[[NSBundle bundleWithURL:handler] bundleIdentifier] isEqualToString:QLBQuillaneIdentifier])
    return @"L'app Quillane est installée : le bouton lui remet chaque lien.";
  NSString* name = [[handler lastPathComponent] stringByDeletingPathExtension];
  return [NSString
      stringWithFormat:@"Les liens du bouton vont à « %@ », pas à Quillane. Installez Quillane, "
                       @"ouvrez-la une fois, et mettez « %@ » à la corbeille si c'est l'ancienne "
                       @"app « Tessaline ».",
                       name, name];
}

// A label of the window's width, as high as its text wrapped at that width.
static NSTextField* QLBLabel(NSString* text, NSFont* font) {
  const CGFloat width = QLBWidth - 2 * QLBMargin;
  NSTextField* label =
      [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, width, 10)] autorelease];
  [label setEditable:NO];
  [label setSelectable:NO];
  [label setBezeled:NO];
  [label setBordered:NO];
  [label setDrawsBackground:NO];
  [label setFont:font];
  [[label cell] setWraps:YES];
  [label setStringValue:text];
  NSDictionary* attributes = [NSDictionary dictionaryWithObject:font forKey:NSFontAttributeName];
  // GNUstep has only the older form, without a drawing context, which macOS deprecates.
#if defined(GNUSTEP)
  NSRect used = [text boundingRectWithSize:NSMakeSize(width - 4, 100000)
                                   options:NSStringDrawingUsesLineFragmentOrigin
                                attributes:attributes];
#else
  NSRect used = [text boundingRectWithSize:NSMakeSize(width - 4, 100000)
                                   options:NSStringDrawingUsesLineFragmentOrigin
                                attributes:attributes
                                   context:nil];
#endif
  [label setFrameSize:NSMakeSize(width, NSHeight(used) + 6)];
  return label;
}

@interface QLBDelegate : NSObject <NSApplicationDelegate> {
  NSWindow* _window;
}
- (void)openSafariSettings:(id)sender;
@end

@implementation QLBDelegate

- (void)dealloc {
  [_window release];
  [super dealloc];
}

// The application menu, with Quit (Command-Q), as every application has.
- (void)makeMenu {
  NSMenu* bar = [[[NSMenu alloc] initWithTitle:@""] autorelease];
  NSMenuItem* applicationItem = [[[NSMenuItem alloc] initWithTitle:@"Quillane Button"
                                                            action:NULL
                                                     keyEquivalent:@""] autorelease];
  NSMenu* applicationMenu = [[[NSMenu alloc] initWithTitle:@"Quillane Button"] autorelease];
  [applicationMenu addItemWithTitle:QLBQuit action:@selector(terminate:) keyEquivalent:@"q"];
  [applicationItem setSubmenu:applicationMenu];
  [bar addItem:applicationItem];
  [NSApp setMainMenu:bar];
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  [self makeMenu];
  NSTextField* title = QLBLabel(QLBTitle, [NSFont boldSystemFontOfSize:15]);
  NSTextField* howTo = QLBLabel(QLBHowTo, [NSFont systemFontOfSize:13]);
  NSTextField* handler = QLBLabel(QLBHandlerSentence(), [NSFont systemFontOfSize:13]);
  NSArray* labels = [NSArray arrayWithObjects:title, howTo, handler, nil];

  CGFloat height = QLBMargin + QLBButtonHeight + QLBMargin;
  for (NSTextField* label in labels)
    height += NSHeight([label frame]) + QLBGap;
  height += QLBMargin - QLBGap;
  _window =
      [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, QLBWidth, height)
                                  styleMask:NSWindowStyleMaskTitled | NSWindowStyleMaskClosable
                                    backing:NSBackingStoreBuffered
                                      defer:NO];
  [_window setTitle:@"Quillane Button"];
  [_window setReleasedWhenClosed:NO];
  NSView* content = [_window contentView];
  CGFloat top = height - QLBMargin;
  for (NSTextField* label in labels) {
    top -= NSHeight([label frame]);
    [label setFrameOrigin:NSMakePoint(QLBMargin, top)];
    [content addSubview:label];
    top -= QLBGap;
  }
  NSButton* button =
      [[[NSButton alloc] initWithFrame:NSMakeRect(QLBWidth - QLBMargin - QLBButtonWidth, QLBMargin,
                                                  QLBButtonWidth, QLBButtonHeight)] autorelease];
  [button setTitle:QLBOpenSettings];
  [button setBezelStyle:QLBRoundedBezel];
  [button setKeyEquivalent:@"\r"];
  [button setTarget:self];
  [button setAction:@selector(openSafariSettings:)];
  [content addSubview:button];
  [_window center];
  [_window makeKeyAndOrderFront:nil];
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)application {
  (void)application;
  return YES;
}

// Safari's settings, on the Extensions pane with the button selected.
- (void)openSafariSettings:(id)sender {
  (void)sender;
#ifndef GNUSTEP
  [SFSafariApplication showPreferencesForExtensionWithIdentifier:QLBExtensionIdentifier
                                               completionHandler:^(NSError* error) {
                                                 (void)error;  // Safari shows why, if it cannot
                                               }];
#else
  NSLog(@"%@: Safari's settings are on macOS only", QLBExtensionIdentifier);
#endif
}

@end

int main(void) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSApplication* application = [NSApplication sharedApplication];
  QLBDelegate* delegate = [[QLBDelegate alloc] init];
  [application setDelegate:delegate];
  [application run];
  [application setDelegate:nil];
  [delegate release];
  [pool drain];
  return 0;
}
