// The query items of a link on Windows (link_query.h), from the system's URI parser: CreateUri
// (urlmon) decides whether the link is a URI and gives its query, which queryItems (link_query.h)
// splits on "&" and "=" and percent-decodes, with the length kept.
//
// CreateUri is lenient where RFC 3986 is not: it takes a raw space, a raw quote or a raw non-ASCII
// letter and escapes it. The shared table of link cases holds every parser to RFC 3986, so a link
// with any character outside the RFC's set (unreserved, reserved, and "%" with two hex digits) is
// refused before CreateUri sees it, as uriparser refuses it on Linux.

#include <windows.h>
// windows.h first: urlmon.h relies on its types.
#include <oleauto.h>
#include <urlmon.h>

#include "platform/link_query.h"

namespace quillane {

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// RFC 3986, section 2: unreserved and reserved characters, and percent-encoded octets.
bool hasOnlyUriCharacters(std::string_view text) {
  constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        kMarks.find(c) != std::string_view::npos) {
      continue;
    }
    if (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

// The query of `link` as the system's parser reads it ("" when it has none or an empty one), or
// nothing when the parser refuses the link. Only ASCII reaches it.
std::optional<std::string> systemQuery(std::string_view link) {
  const std::wstring wide(link.begin(), link.end());
  IUri* uri = nullptr;
  if (CreateUri(wide.c_str(), Uri_CREATE_NO_CANONICALIZE | Uri_CREATE_NO_DECODE_EXTRA_INFO, 0,
                &uri) != S_OK ||
      uri == nullptr) {
    return std::nullopt;
  }
  BSTR query = nullptr;
  const HRESULT got = uri->GetQuery(&query);
  std::string text;
  if (SUCCEEDED(got) && query != nullptr) {
    for (const wchar_t* c = query; *c != L'\0'; ++c) {
      text.push_back(static_cast<char>(*c));  // ASCII: the link had nothing else
    }
  }
  SysFreeString(query);
  uri->Release();
  if (!text.empty() && text[0] == '?') {
    text.erase(0, 1);
  }
  return text;
}

}  // namespace

LinkQuery linkQuery(std::string_view link) {
  if (!hasOnlyUriCharacters(link)) {
    return {};
  }
  const std::optional<std::string> query = systemQuery(link);
  if (!query) {
    return {};
  }
  LinkQuery result{true, std::nullopt};
  // The parser gives "" both for no query and for an empty one; the text tells them apart: a
  // query is there when a "?" comes before any "#".
  const auto mark = link.find_first_of("?#");
  if (query->empty() && (mark == std::string_view::npos || link[mark] != '?')) {
    return result;
  }
  // Every escape was checked above, so the items always come.
  result.items = queryItems(*query);
  return result;
}

}  // namespace quillane
