// The macOS declarations that the Safari button's app extension and its App
// Store container use and GNUstep's headers lack, as Apple's SDK declares
// them, so that packaging/macos/safari/quillane_safari_handler.m and
// packaging/macos/button/quillane_button_app.m can be compiled for errors
// only (never linked) against GNUstep. Used by
// scripts/check-safari-extension.
#import <AppKit/AppKit.h>

extern NSString* const SFExtensionMessageKey;

@interface NSWorkspaceOpenConfiguration : NSObject
+ (instancetype)configuration;
- (void)setActivates:(BOOL)activates;
@end

@interface NSWorkspace (SafariServicesDeclarations)
- (void)openURLs:(NSArray*)urls
    withApplicationAtURL:(NSURL*)applicationURL
           configuration:(NSWorkspaceOpenConfiguration*)configuration
       completionHandler:(void (^)(NSRunningApplication* app, NSError* error))completionHandler;
@end

@interface NSWorkspace (LaunchServicesDeclarations)
- (NSURL*)URLForApplicationToOpenURL:(NSURL*)url;
@end

@interface SFSafariApplication : NSObject
+ (void)showPreferencesForExtensionWithIdentifier:(NSString*)identifier
                                completionHandler:(void (^)(NSError* error))completionHandler;
@end

@class NSStringDrawingContext;
@interface NSString (StringDrawingDeclarations)
- (NSRect)boundingRectWithSize:(NSSize)size
                       options:(NSStringDrawingOptions)options
                    attributes:(NSDictionary*)attributes
                       context:(NSStringDrawingContext*)context;
@end

// The push button's bezel as the SDK names it.
static const NSBezelStyle NSBezelStyleRounded = NSRoundedBezelStyle;
