// The few macOS declarations that GNUstep's headers lack, as Apple's SDK declares them, so that
// the macOS branches of platform/appkit/ and app/main_appkit.mm can be compiled (for errors only,
// never linked) against GNUstep's headers with GNUSTEP undefined. Used by scripts/build-appkit.
#import <AppKit/AppKit.h>

@interface NSApplication (AppleOnlyDeclarations)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
- (void)activate;
@end

@interface NSWorkspace (AppleOnlyDeclarations)
- (void)activateFileViewerSelectingURLs:(NSArray*)fileURLs;
@end

@interface NSURL (AppleOnlyDeclarations)
- (NSDictionary*)resourceValuesForKeys:(NSArray*)keys error:(NSError**)error;
@end

@interface NSURLComponents (AppleOnlyDeclarations)
+ (instancetype)componentsWithString:(NSString*)URLString
           encodingInvalidCharacters:(BOOL)encodingInvalidCharacters;
@end

@class NSStringDrawingContext;
@interface NSString (AppleOnlyDrawingDeclarations)
- (NSRect)boundingRectWithSize:(NSSize)size
                       options:(NSStringDrawingOptions)options
                    attributes:(NSDictionary*)attributes
                       context:(NSStringDrawingContext*)context;
@end

// The push button's bezel as the SDK names it.
static const NSBezelStyle NSBezelStyleRounded = NSRoundedBezelStyle;
