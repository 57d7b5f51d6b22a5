// The table of link cases that every platform's link parser must agree on: the scheme as parseLink
// gives it (lower-cased) and the identifier, or no link at all when the text has no scheme. The
// Linux, macOS and Windows builds all run it (link_test.cpp), so that no platform's URI parser
// can drift from the others.
#pragma once

#include <optional>
#include <string>

#include "platform/link.h"

namespace quillane::testing {

struct LinkCase {
  const char* name;
  std::string text;
  std::optional<Link> link;
};

inline const LinkCase kLinkCases[] = {
    // Scheme: read off the text by its grammar, lower-cased, also from a link that cannot be split.
    {"plain", "tessaline://open?id=A", Link{"tessaline", "A"}},
    {"capitals", "TESSALINE://open?id=A", Link{"tessaline", "A"}},
    {"mixed case, opaque", "TessaLine:open", Link{"tessaline", ""}},
    {"scheme characters", "x-y.z+w:rest", Link{"x-y.z+w", ""}},
    {"path alone", "/just/a/path", std::nullopt},
    {"empty scheme", "://no-scheme", std::nullopt},
    {"digit first", "1abc:x", std::nullopt},
    {"empty text", "", std::nullopt},
    {"underscore in scheme", "a_b:x", std::nullopt},
    // The first item named exactly "id" decides, valued or not.
    {"first id wins", "tessaline://open?id=A&id=B", Link{"tessaline", "A"}},
    {"first id bare", "tessaline://open?id&id=B", Link{"tessaline", ""}},
    {"first id empty", "tessaline://open?id=&id=B", Link{"tessaline", ""}},
    {"name case counts", "tessaline://open?ID=A&Id=B", Link{"tessaline", ""}},
    {"after other items", "tessaline://open?x=1&id=A1_-", Link{"tessaline", "A1_-"}},
    {"host, path, fragment", "tessaline://other/host/path?id=A#frag", Link{"tessaline", "A"}},
    {"no authority", "tessaline:?id=A", Link{"tessaline", "A"}},
    {"no query", "tessaline://open", Link{"tessaline", ""}},
    {"query only in fragment", "tessaline://open#?id=A", Link{"tessaline", ""}},
    {"empty query", "tessaline://open?", Link{"tessaline", ""}},
    {"empty items around", "tessaline://open?&&id=A&", Link{"tessaline", "A"}},
    {"value holds equals", "tessaline://open?id=a=b", Link{"tessaline", "a=b"}},
    // Escapes are decoded with the length kept; "+" is not a space.
    {"escaped letter", "tessaline://open?id=%41b", Link{"tessaline", "Ab"}},
    {"escaped name", "tessaline://open?%69d=A", Link{"tessaline", "A"}},
    {"lower-case escapes", "tessaline://open?id=%6a%2b%c3%a9", Link{"tessaline", "j+\xC3\xA9"}},
    {"escaped NUL", "tessaline://open?id=abc%00def", Link{"tessaline", std::string("abc\0def", 7)}},
    {"plus stays", "tessaline://open?id=A+B%2B", Link{"tessaline", "A+B+"}},
    {"escaped quote", "tessaline://open?id=%22A%22", Link{"tessaline", "\"A\""}},
    // A link that cannot be split has a scheme but no identifier.
    {"raw space", "tessaline://open?id=a b", Link{"tessaline", ""}},
    {"leading space", "tessaline://open?id= A", Link{"tessaline", ""}},
    {"bad escape", "tessaline://open?id=%ZZ", Link{"tessaline", ""}},
    {"raw non-ASCII", "tessaline://open?id=\xC3\xA9", Link{"tessaline", ""}},
    {"raw quote", "tessaline://open?id=\"A\"", Link{"tessaline", ""}},
};

}  // namespace quillane::testing
