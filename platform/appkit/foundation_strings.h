// Conversions between the C++ strings of the portable code and Foundation's objects. For
// Objective-C++ files only. Every object returned is autoreleased: call these with an autorelease
// pool in place.
#pragma once

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

#include "platform/file_url.h"

namespace quillane {

// `text` as an NSString; ill-formed UTF-8 is shown with U+FFFD in its place. Never nil.
NSString* foundationString(std::string_view text);

// The file URL of `url`'s path, taken as the file system's bytes. Never nil.
NSURL* foundationFileURL(const FileURL& url, BOOL isDirectory);

// The UTF-8 text of `string`; "" for nil.
std::string utf8String(NSString* string);

}  // namespace quillane
