// quillane-alert: the GTK alert, in a process of its own. The one program that links GTK.
//
//   quillane-alert TITLE TEXT
//
// Shows a modal GTK 3 message dialog, centred and kept above other windows, with TITLE (UTF-8) as
// its primary text and window title, TEXT (UTF-8) as its secondary text and one button "OK", and
// exits with status 0 once OK has been pressed or the dialog closed. Exits with status 1, showing
// nothing, when GTK cannot be initialised (no display it can open), and with status 2 on a wrong
// command line. When the display goes away while the dialog is up, GDK ends the process (status
// 1), which is why this is not done inside Quillane itself: its caller then takes the terminal
// form. Reads no standard input and writes nothing to standard output.

#include <gtk/gtk.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// GTK, GDK and their libraries keep one-time allocations (types, caches, fonts, the display
// connection) to the end of the process, and nothing here can release them. In a sanitizer build
// this process alone reports no leaks; Quillane itself keeps leak checking.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:*\n";
}
#endif

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillane-alert TITLE TEXT\n");
    return 2;
  }
  const char* title = argv[1];
  const char* text = argv[2];
  // GTK is given no arguments: TITLE and TEXT are never read as its options.
  if (!gtk_init_check(nullptr, nullptr)) {
    return 1;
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
  // Blocks until OK is pressed or the window is closed; which one is not read.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);  // the dialog owns itself as a toplevel: this releases it
  // Lets the window go from the screen before the caller goes on.
  while (gtk_events_pending()) {
    gtk_main_iteration_do(FALSE);
  }
  return 0;
}
