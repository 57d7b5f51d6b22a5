// The alert dialog fits its monitor by what it draws, not by how many characters it holds: a few
// characters can draw wider and taller than a line (U+FDFD, one ligature as wide as a word) or
// far above and below it (a base letter under a hundred combining marks).
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

#include "platform/desktop_services.h"

namespace quillane {

// Gives `label` the markup `markup`, wrapped between words within `maxWidthCharacters`, and
// inside a word only when it holds one longer than a line (breaking anywhere costs the layout
// some milliseconds for the same lines). Its margins then hold what the text draws above its
// first line and below its last, so that nothing it draws stands over the widget above it or out
// of the dialog.
void setWrappedMarkup(GtkLabel* label, const char* markup, int maxWidthCharacters);

// The text as the dialog shows it (shownPieces) with each name cut to `nameCharacters` (at most
// kShownNameMaxCharacters) and the whole text bound in proportion.
AlertText shortenedText(const AlertText& text, size_t nameCharacters);

// Shows `text` in `label`, a label of `dialog`, with names as long as the dialog's natural height
// allows within the work area of the display's primary (or first) monitor, less room for a title
// bar: the text as shownPieces shows it when it fits, shorter names otherwise, down to a few
// characters each. Call before the dialog is shown.
void fitTextToMonitor(GtkWidget* dialog, GtkLabel* label, const AlertText& text,
                      int maxWidthCharacters);

}  // namespace quillane
