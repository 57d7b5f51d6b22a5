#include "platform/appkit/foundation_strings.h"

#include "platform/unicode.h"

namespace quillane {

NSString* foundationString(std::string_view text) {
  const std::string wellFormed = replacingIllFormedUTF8(text);
  NSString* string = [[NSString alloc] initWithBytes:wellFormed.data()
                                              length:wellFormed.size()
                                            encoding:NSUTF8StringEncoding];
  return string != nil ? [string autorelease] : @"";
}

NSURL* foundationFileURL(const FileURL& url, BOOL isDirectory) {
  const std::string& path = url.path();
  // The path is the file system's bytes, which need not be UTF-8: the file manager decodes them
  // as the file system will encode them again.
  NSString* string =
      [[NSFileManager defaultManager] stringWithFileSystemRepresentation:path.c_str()
                                                                  length:path.size()];
  if (string == nil) {
    string = foundationString(path);  // bytes that the file system could not have made
  }
  return [NSURL fileURLWithPath:string isDirectory:isDirectory];
}

std::string utf8String(NSString* string) {
  if (string == nil) {
    return "";
  }
  NSData* bytes = [string dataUsingEncoding:NSUTF8StringEncoding];
  return std::string(static_cast<const char*>([bytes bytes]), [bytes length]);
}

}  // namespace quillane
