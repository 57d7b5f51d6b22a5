// The C entry point of the GTK alert module, a shared object that the executable loads only when
// it has an alert to show, so that a launch that only opens a folder never loads GTK.
//
// The module is the one place that links GTK. Its entry point takes and gives plain C values and
// never lets an exception out.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The name of the entry point, for g_module_symbol.
#define QUILLANE_GTK_ALERT_ENTRY "quillane_gtk_alert_run"

// Shows a modal GTK 3 message dialog, centred and kept above other windows, with `title` (UTF-8)
// as its primary text and window title, `text` (UTF-8) as its secondary text and one button "OK",
// and returns 1 once OK has been pressed or the dialog closed. Runs a nested main loop on the
// default main context meanwhile, so timers of the application still fire. Returns 0 at once,
// showing nothing, when GTK cannot be initialised (no display that it can open). GTK is
// initialised by the first call and stays so.
typedef int (*QuillaneGtkAlertRun)(const char* title, const char* text);

#ifdef __cplusplus
}
#endif
