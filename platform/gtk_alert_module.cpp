// The GTK alert module: see gtk_alert_module.h.

#include "platform/gtk_alert_module.h"

#include <gmodule.h>
#include <gtk/gtk.h>

namespace {

enum class GtkState { untried, ready, unavailable };
GtkState gtkState = GtkState::untried;

bool gtkReady() {
  if (gtkState == GtkState::untried) {
    gtkState = gtk_init_check(nullptr, nullptr) ? GtkState::ready : GtkState::unavailable;
  }
  return gtkState == GtkState::ready;
}

// Lets the dialog's window go from the screen before the caller goes on (to the next alert, or to
// the end of the process).
void flushPendingEvents() {
  while (gtk_events_pending()) {
    gtk_main_iteration_do(FALSE);
  }
}

}  // namespace

extern "C" G_MODULE_EXPORT int quillane_gtk_alert_run(const char* title, const char* text) {
  if (!gtkReady()) {
    return 0;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_NONE, "%s", title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, title);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_present(window);
  // Blocks in a nested loop until OK is pressed or the window is closed; which one is not read.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);  // the dialog owns itself as a toplevel: this releases it
  flushPendingEvents();
  return 1;
}
