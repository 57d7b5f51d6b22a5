#include "platform/gtk/alert_fitting.h"

#include <algorithm>
#include <climits>

#include "platform/alert_name_display.h"
#include "platform/gtk/alert_markup.h"

namespace quillane {

namespace {

// Room for the title bar that a window manager, or GTK's own decorations, add to the dialog.
constexpr int kTitleBarAllowance = 64;

// The name bounds tried in turn, longest first.
constexpr size_t kNameBounds[] = {kShownNameMaxCharacters, 80, 53, 35, 23, 15, 10, 7, 5};

// Whether the UTF-8 `text` holds a run of more than `limit` characters with no white space, which
// breaking between words alone cannot fit in `limit` characters.
bool hasRunLongerThan(const char* text, int limit) {
  int run = 0;
  for (const char* at = text; *at != '\0'; at = g_utf8_next_char(at)) {
    run = g_unichar_isspace(g_utf8_get_char(at)) ? 0 : run + 1;
    if (run > limit) {
      return true;
    }
  }
  return false;
}

// The height that the dialog may take on the display's primary monitor, or its first.
int availableHeight() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) {
    return INT_MAX;
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return area.height - kTitleBarAllowance;
}

// Sets `label`'s top and bottom margins to what its text draws above its first line and below its
// last, laid out at the label's natural width.
void reserveInkRoom(GtkLabel* label) {
  GtkWidget* widget = GTK_WIDGET(label);
  gtk_widget_set_margin_top(widget, 0);
  gtk_widget_set_margin_bottom(widget, 0);
  int width = 0;
  gtk_widget_get_preferred_width(widget, nullptr, &width);
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
  pango_layout_set_attributes(layout, gtk_label_get_attributes(label));
  pango_layout_set_text(layout, gtk_label_get_text(label), -1);
  pango_layout_set_width(layout, std::max(width, 1) * PANGO_SCALE);
  pango_layout_set_wrap(layout, gtk_label_get_line_wrap_mode(label));
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  g_object_unref(layout);
  gtk_widget_set_margin_top(widget, std::max(0, logical.y - ink.y));
  gtk_widget_set_margin_bottom(widget,
                               std::max(0, ink.y + ink.height - (logical.y + logical.height)));
}

}  // namespace

void setWrappedMarkup(GtkLabel* label, const char* markup, int maxWidthCharacters) {
  gtk_label_set_markup(label, markup);
  gtk_label_set_line_wrap_mode(
      label, hasRunLongerThan(gtk_label_get_text(label), maxWidthCharacters) ? PANGO_WRAP_WORD_CHAR
                                                                             : PANGO_WRAP_WORD);
  reserveInkRoom(label);
}

AlertText shortenedText(const AlertText& text, size_t nameCharacters) {
  const size_t bound = std::min(nameCharacters, kShownNameMaxCharacters);
  AlertText cut;
  cut.kind = text.kind;
  for (const AlertText::Piece& piece : text.pieces) {
    if (piece.isName) {
      cut.appendName(shownName(piece.text, bound));
    } else {
      cut.appendWording(piece.text);
    }
  }
  return shownPieces(
      cut, std::max<size_t>(kShownTextMaxCharacters * bound / kShownNameMaxCharacters, 1));
}

void fitTextToMonitor(GtkWidget* dialog, GtkLabel* label, const AlertText& text,
                      int maxWidthCharacters) {
  const int available = availableHeight();
  for (const size_t bound : kNameBounds) {
    setWrappedMarkup(label, textMarkup(shortenedText(text, bound)).c_str(), maxWidthCharacters);
    GtkRequisition natural;
    gtk_widget_get_preferred_size(dialog, nullptr, &natural);
    if (natural.height <= available) {
      return;
    }
  }
}

}  // namespace quillane
