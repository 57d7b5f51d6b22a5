// The query items of a link, with Foundation's NSURLComponents (the system's own URL parser on
// macOS, GNUstep's under GNUstep) as the judge of whether the link can be split at all.
//
// The query is then read off the link's text by the RFC 3986 grammar, which holds for any link
// that NSURLComponents accepted: it runs from the first "?" to the first "#" (neither can come
// earlier in a valid URI). It is split by queryItems (link_query.h), on "&" and on the first "=",
// each piece percent-decoded byte by byte, so that the items keep their order, a bare name stays
// apart from an empty value, and an escaped NUL stays inside the string; Foundation's own query
// accessors re-encode the query (GNUstep's even cut it at "%00"). An escape that is not "%" and two
// hex digits makes the link unsplittable, as the seam's contract says, whatever Foundation
// tolerates.

#import <Foundation/Foundation.h>

#include <string>

#include "platform/link_query.h"

namespace quillane {

namespace {

// Whether Foundation can split `link`. From macOS 14 on, componentsWithString: percent-encodes
// what RFC 3986 does not allow rather than refusing it: the strict form is asked for, which is how
// earlier systems parse.
bool foundationSplits(std::string_view link) {
  // Bytes that are not UTF-8 cannot be a URI: they would have to be escaped.
  NSString* text = [[[NSString alloc] initWithBytes:link.data()
                                             length:link.size()
                                           encoding:NSUTF8StringEncoding] autorelease];
  if (text == nil) {
    return false;
  }
#if defined(GNUSTEP)
  return [NSURLComponents componentsWithString:text] != nil;
#else
  if (@available(macOS 14.0, *)) {
    return [NSURLComponents componentsWithString:text encodingInvalidCharacters:NO] != nil;
  }
  return [NSURLComponents componentsWithString:text] != nil;
#endif
}

#if defined(GNUSTEP)
// GNUstep's parser refuses a link whose authority is followed by a query or a fragment with no
// path in between ("tessaline://open?id=A"), which RFC 3986 allows. An empty path and "/" are
// alike to the grammar, so such a link is judged with "/" in that place.
std::string withPathAfterAuthority(std::string_view link) {
  const auto colon = link.find(':');
  if (colon == std::string_view::npos || link.substr(colon + 1, 2) != "//") {
    return std::string(link);
  }
  const auto authorityEnd = link.find_first_of("/?#", colon + 3);
  if (authorityEnd != std::string_view::npos && link[authorityEnd] == '/') {
    return std::string(link);
  }
  const auto at = authorityEnd == std::string_view::npos ? link.size() : authorityEnd;
  return std::string(link.substr(0, at)) + "/" + std::string(link.substr(at));
}
#endif

// The query of a link that Foundation split, or nothing when it has none.
std::optional<std::string_view> rawQuery(std::string_view link) {
  const std::string_view beforeFragment = link.substr(0, link.find('#'));
  const auto question = beforeFragment.find('?');
  if (question == std::string_view::npos) {
    return std::nullopt;
  }
  return beforeFragment.substr(question + 1);
}

LinkQuery linkQueryOf(std::string_view link) {
#if defined(GNUSTEP)
  const bool splits = foundationSplits(withPathAfterAuthority(link));
#else
  const bool splits = foundationSplits(link);
#endif
  if (!splits) {
    return {};
  }
  const std::optional<std::string_view> query = rawQuery(link);
  if (!query) {
    return {true, std::nullopt};
  }
  std::optional<std::vector<QueryItem>> items = queryItems(*query);
  if (!items) {
    return {};
  }
  return {true, std::move(items)};
}

}  // namespace

LinkQuery linkQuery(std::string_view link) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  LinkQuery result = linkQueryOf(link);
  [pool drain];
  return result;
}

}  // namespace quillane
