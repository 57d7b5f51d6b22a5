// The alert dialog's texts as Pango markup, for the labels of platform/gtk/alert_program.cpp.
#pragma once

#include <string>

#include "platform/desktop_services.h"
#include "platform/french_spacing.h"

namespace quillane {

// Characters of one grapheme cluster, past which a name's cluster is broken (ZERO WIDTH SPACE,
// which ends a cluster and lets a line break there): no real cluster comes near it, and one made
// of a hundred joining characters would otherwise stand as one unbreakable glyph wider than the
// screen.
inline constexpr int kMaxClusterCharacters = 16;

// `name` (already made harmless by shownName) with a ZERO WIDTH SPACE wherever a grapheme cluster,
// as Pango finds them, reaches kMaxClusterCharacters.
std::string withClusterBreaks(const std::string& name);

// The heading (the primary text), bold and larger, escaped. Neither markup lets Pango draw a
// hyphen where it breaks a line inside a word: a name shows no character that it does not hold.
std::string headingMarkup(const std::string& title);

// `shown` (shownPieces of the text) as markup: the wording typeset and escaped, each name escaped
// with its cluster breaks and bold, so that it stands apart from the wording around it.
std::string textMarkup(const AlertText& shown);

}  // namespace quillane
