// Reading UTF-8 that may be ill-formed, by one rule everywhere: each maximal ill-formed subpart
// (the longest start of a well-formed sequence, or else one byte) stands for one U+FFFD, the
// W3C/Unicode "substitution of maximal subparts" practice. So "\xE2\x82" "A" reads as U+FFFD "A",
// and "\xC0\xAF" (an overlong form) as two U+FFFD. The display of names in the alerts and the
// titles of the lookup follow it. Plain code with no dependency, so that the alert program, which
// links nothing of the core, builds it too; unicode.h includes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillane {

// Length of the well-formed sequence (no overlong form, no surrogate, nothing past U+10FFFF) that
// starts at text[i] (i < text.size()), or 0 when it is ill-formed. On 0, `*maximalSubpart` is the
// length of the maximal ill-formed subpart that starts there (1 to 3).
size_t wellFormedSequenceLength(std::string_view text, size_t i, size_t* maximalSubpart);

// `text` with each maximal ill-formed subpart replaced by U+FFFD.
std::string replacingIllFormedUTF8(std::string_view text);

// The scalar values of `text`, one U+FFFD for each maximal ill-formed subpart: encoding them gives
// replacingIllFormedUTF8(text).
std::u32string decodedUTF8(std::string_view text);

}  // namespace quillane
