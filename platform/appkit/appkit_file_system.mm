#include "platform/appkit/appkit_file_system.h"

#import <Foundation/Foundation.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/appkit/foundation_strings.h"

namespace quillane {

#if defined(GNUSTEP)

// GNUstep's NSURL reads no resource values: the name says what its workspace would.
std::optional<bool> AppKitFileSystem::isPackage(const FileURL& url) const {
  constexpr std::string_view kSuffix = ".app";
  const std::string name = url.lastPathComponent();
  return name.size() >= kSuffix.size() &&
         std::equal(kSuffix.begin(), kSuffix.end(), name.end() - kSuffix.size(),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

#else

namespace {

// The Boolean under `key`, or nothing when the value is missing or not a number.
std::optional<bool> flag(NSDictionary* values, NSString* key) {
  id value = [values objectForKey:key];
  if (value == nil || ![value isKindOfClass:[NSNumber class]]) {
    return std::nullopt;
  }
  return [value boolValue] == YES;
}

}  // namespace

std::optional<bool> AppKitFileSystem::isPackage(const FileURL& url) const {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  // The values of a symbolic link are the link's own: follow it first.
  NSURL* location = [foundationFileURL(url, YES) URLByResolvingSymlinksInPath];
  NSArray* keys = [NSArray arrayWithObjects:NSURLIsPackageKey, NSURLIsApplicationKey, nil];
  NSError* error = nil;
  NSDictionary* values = [location resourceValuesForKeys:keys error:&error];
  std::optional<bool> result;
  if (values != nil) {
    // A key that is missing says nothing against a plain folder.
    result = flag(values, NSURLIsPackageKey) == true || flag(values, NSURLIsApplicationKey) == true;
  }
  [pool drain];
  return result;
}

#endif

}  // namespace quillane
