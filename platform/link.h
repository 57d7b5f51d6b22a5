// Parsing of incoming links: the scheme and the query items, nothing else.
//
// Links reach the process as text. The scheme is read off the text by the RFC 3986 grammar
// (ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"), even from a link that is not otherwise valid.
// The components come from uriparser, which accepts only a well-formed RFC 3986 URI: a raw space,
// a raw non-ASCII byte or a bad escape such as "%ZZ" makes the link impossible to split.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// One item of a query: "name=value" has a value, a bare "name" has none, "name=" has an empty one.
// Percent-escapes are decoded with the length kept, so "%00" stays a NUL inside the string rather
// than cutting it short; "+" stays "+".
struct QueryItem {
  std::string name;
  std::optional<std::string> value;

  friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// The parts of a link that the link handler reads.
struct LinkComponents {
  // The query items in query order, split on "&" and then on the first "="; nothing when the
  // link has no query at all. An empty query ("…?") gives no items.
  std::optional<std::vector<QueryItem>> queryItems;
};

// The scheme as written, or nothing when the text does not start with one.
std::optional<std::string> linkScheme(std::string_view link);

// The components of the link, or nothing when it is not a well-formed URI.
std::optional<LinkComponents> linkComponents(std::string_view link);

}  // namespace quillane
