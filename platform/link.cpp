#include "platform/link.h"

#include <uriparser/Uri.h>

namespace quillane {

namespace {

// ASCII classes by hand: the C library's depend on the locale, which GTK may set.
bool isAsciiAlpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Owns the members that uriparser allocates for a parsed URI.
class ParsedUri {
 public:
  ParsedUri() = default;
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
  ~ParsedUri() {
    if (parsed_) {
      uriFreeUriMembersA(&uri_);
    }
  }

  bool parse(std::string_view text) {
    const char* errorPos = nullptr;
    parsed_ = uriParseSingleUriExA(&uri_, text.data(), text.data() + text.size(), &errorPos) ==
              URI_SUCCESS;
    return parsed_;
  }

  const UriUriA& uri() const { return uri_; }

 private:
  UriUriA uri_{};
  bool parsed_ = false;
};

// Percent-decodes `raw`, keeping the decoded length so that an escaped NUL stays in the result.
std::string decoded(std::string_view raw) {
  std::string buffer(raw);
  const char* end = uriUnescapeInPlaceExA(buffer.data(), URI_FALSE, URI_BR_DONT_TOUCH);
  buffer.resize(static_cast<size_t>(end - buffer.data()));
  return buffer;
}

QueryItem queryItem(std::string_view raw) {
  const auto equals = raw.find('=');
  if (equals == std::string_view::npos) {
    return {decoded(raw), std::nullopt};
  }
  return {decoded(raw.substr(0, equals)), decoded(raw.substr(equals + 1))};
}

}  // namespace

std::optional<std::string> linkScheme(std::string_view link) {
  const auto colon = link.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(link[0])) {
    return std::nullopt;
  }
  for (const char c : link.substr(0, colon)) {
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  return std::string(link.substr(0, colon));
}

std::optional<LinkComponents> linkComponents(std::string_view link) {
  ParsedUri parsed;
  if (!parsed.parse(link)) {
    return std::nullopt;
  }
  const UriTextRangeA& query = parsed.uri().query;
  LinkComponents components;
  if (query.first == nullptr) {
    return components;
  }
  std::vector<QueryItem> items;
  const std::string_view text(query.first, static_cast<size_t>(query.afterLast - query.first));
  for (size_t start = 0; start < text.size();) {
    const auto amp = text.find('&', start);
    const auto end = amp == std::string_view::npos ? text.size() : amp;
    items.push_back(queryItem(text.substr(start, end - start)));
    if (amp == std::string_view::npos) {
      break;
    }
    start = amp + 1;
    if (start == text.size()) {
      items.push_back({});  // a trailing "&" ends in an empty item
    }
  }
  components.queryItems = std::move(items);
  return components;
}

}  // namespace quillane
