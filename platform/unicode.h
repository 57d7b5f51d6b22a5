// Unicode services for names on disk and titles from the metadata databases.
//
// Names are UTF-8 byte strings. Canonical composition (NFC) comes from the system's provider: ICU
// on Linux, CoreFoundation on macOS, NormalizeString on Windows (unicode_nfc.h). A string that is
// not well-formed UTF-8 is never normalised: it stands for itself, byte for byte. That keeps every
// operation here total, also on Linux file names, which may be any bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"  // replacingIllFormedUTF8, decodedUTF8: ill-formed UTF-8 read by one rule

namespace quillane {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isWellFormedUTF8(std::string_view text);

// The NFC form of well-formed UTF-8; any other text unchanged. Text with no scalar value from
// U+0300 up (ASCII, Latin letters with their accents precomposed), and text that the provider's
// quick check finds in NFC, is copied without normalising.
std::string canonicalComposition(std::string_view text);

// Equality under canonical equivalence: both sides compared in NFC.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The key under which a path sorts. Comparing two keys byte for byte gives the path order: Unicode
// scalar values of the NFC forms, lexicographically, with no case folding and no locale (byte order
// of UTF-8 is scalar-value order). A path that is not well-formed UTF-8 keeps its raw bytes as its
// key, so it sorts by them among the others and the order stays total. Canonically equivalent
// paths have equal keys. Compute a key once per path, never inside a comparator.
std::string pathOrderKey(std::string_view path);

// a < b in the path order. Convenience for a single comparison; sorting should use pathOrderKey.
bool pathOrderLess(std::string_view a, std::string_view b);

}  // namespace quillane
