// Canonical composition through CoreFoundation (unicode_nfc.h), the system's own NFC on macOS.
//
// CFStringCreateWithBytes takes a leading U+FEFF for a byte-order mark and drops it, so a name that
// begins with one would come back without it, and sort elsewhere than ICU's NFC puts it. U+FEFF
// composes with nothing: the leading ones are set aside, the rest composed, and they are put back.

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <type_traits>

#include "platform/unicode_nfc.h"

namespace quillane {

namespace {

struct CFReleaser {
  void operator()(CFTypeRef object) const { CFRelease(object); }
};
using MutableString = std::unique_ptr<std::remove_pointer_t<CFMutableStringRef>, CFReleaser>;
using ImmutableString = std::unique_ptr<std::remove_pointer_t<CFStringRef>, CFReleaser>;

}  // namespace

namespace {

constexpr std::string_view kZeroWidthNoBreakSpace = "\xEF\xBB\xBF";  // U+FEFF in UTF-8

std::optional<std::string> composeWithoutLeadingMark(std::string_view text) {
  const ImmutableString source(
      CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                              static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
  if (!source) {
    return std::nullopt;
  }
  const MutableString composed(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, source.get()));
  if (!composed) {
    return std::nullopt;
  }
  CFStringNormalize(composed.get(), kCFStringNormalizationFormC);

  const CFRange whole = CFRangeMake(0, CFStringGetLength(composed.get()));
  CFIndex size = 0;
  if (CFStringGetBytes(composed.get(), whole, kCFStringEncodingUTF8, 0, false, nullptr, 0, &size) !=
      whole.length) {
    return std::nullopt;
  }
  std::string result(static_cast<size_t>(size), '\0');
  if (CFStringGetBytes(composed.get(), whole, kCFStringEncodingUTF8, 0, false,
                       reinterpret_cast<UInt8*>(result.data()), size, nullptr) != whole.length) {
    return std::nullopt;
  }
  return result;
}

}  // namespace

std::optional<std::string> composeWellFormedUTF8(std::string_view text) {
  size_t marks = 0;
  while (text.substr(marks, kZeroWidthNoBreakSpace.size()) == kZeroWidthNoBreakSpace) {
    marks += kZeroWidthNoBreakSpace.size();
  }
  std::optional<std::string> rest = composeWithoutLeadingMark(text.substr(marks));
  if (!rest) {
    return std::nullopt;
  }
  return std::string(text.substr(0, marks)) + *rest;
}

}  // namespace quillane
