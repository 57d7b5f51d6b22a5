// quillane-alert: the GTK alert, in a process of its own. The one program that links GTK.
//
//   quillane-alert PARENT_PID < MESSAGE
//
// Reads one alert message (alert_message.h, at most kMaxAlertMessageBytes) from standard input to
// its end, then shows a modal dialog as the desktop's own alerts look: "Quillane" in the title
// bar, with the window icon "quillane" from the icon theme; an icon, dialog-warning for a warning
// and dialog-information for information (the welcome); the message's title as the primary text,
// bold; its text as the secondary text, each name in it made harmless to show (shownPieces,
// alert_name_display.h) and in bold, apart from the wording; both left-aligned, wrapped between
// words within about 60 characters, and inside a word or a name only when it is longer than a
// line (alert_markup.h), the names shortened further when the dialog would not fit its monitor
// by what it draws (alert_fitting.h); and one button "OK", which Return, Enter and Space press, on
// any seat (answeredByKey), while Escape closes the dialog.
//
// Exit status: 0 once OK has been pressed or the dialog closed; 1, showing nothing, when GTK
// cannot be initialised (no display it can open), when the display does not answer for
// kQuietStartDeadline before the dialog is shown, or the start lasts kStartLimit in all
// (alert_watchdog.h), or when fontconfig cannot be kept
// from writing (font_cache_settings.h); 2 on a wrong command line or message; 3 when the process
// PARENT_PID, which started it, has ended: it is then not worth showing, or it goes as soon as that
// happens (SIGTERM, at any moment: alert_watchdog.h), so that no alert outlives Quillane. When the
// display goes away while the dialog is up, GDK ends the process (status 1), which is why this is
// not done inside Quillane itself: its caller then takes the terminal form. Writes nothing to
// standard output, and nothing in the user's home (font_cache_settings.h, PrivateFolder).
//
// The program name is "quillane", the name of Quillane's desktop entry, so that the desktop ties
// the dialog to Quillane: it is the window's class on X11 and its application id on Wayland. The
// message's activation token goes to GTK, as DESKTOP_STARTUP_ID on X11 (startup notification; GTK
// 3 reads no other variable) and straight to the display on Wayland (xdg-activation): with it the
// desktop brings the dialog to the front. The dialog also asks to be centred and kept above other
// windows, which only an X11 window manager honours: on Wayland a client can neither place its
// window nor keep it above others, and the token alone decides whether the dialog comes to the
// front.

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/alert_name_display.h"
#include "platform/gtk/alert_fitting.h"
#include "platform/gtk/alert_markup.h"
#include "platform/gtk/alert_watchdog.h"
#include "platform/gtk/font_cache_settings.h"
#include "platform/linux/alert_message.h"

#if defined(__SANITIZE_ADDRESS__)
// GTK, GDK and their libraries keep one-time allocations (types, caches, fonts, the display
// connection) to the end of the process, and nothing here can release them. In a sanitizer build
// this process alone reports no leaks; Quillane itself keeps leak checking.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:*\n";
}
#endif

namespace {

constexpr char kProgramName[] = "quillane";
constexpr char kApplicationName[] = "Quillane";
constexpr char kWindowIconName[] = "quillane";
constexpr int kMaxWidthCharacters = 60;
// How long GTK's start may go without a single answer of the display (it takes well under a
// second in all on a local display), and how long it may take in all (alert_watchdog.h).
constexpr std::chrono::seconds kQuietStartDeadline{10};
constexpr std::chrono::seconds kStartLimit{120};

enum Status { kShown = 0, kNoDisplay = 1, kUsage = 2, kParentGone = 3 };

std::optional<pid_t> parsedPid(std::string_view text) {
  int pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 1) {
    return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

// Asks for SIGTERM when the parent ends, and tells whether `parent` is still the parent: it may
// have ended before the request was made.
bool endsWithParent(pid_t parent) {
  return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() == parent;
}

// Everything on standard input, up to its end; nothing when it cannot be read or holds more than
// `limit` bytes (reading stops there).
std::optional<std::string> standardInput(size_t limit) {
  std::string bytes;
  char buffer[65536];
  while (true) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    if (bytes.size() + n > limit) {
      return std::nullopt;
    }
    bytes.append(buffer, n);
    if (n < sizeof buffer) {
      return std::ferror(stdin) ? std::nullopt : std::optional(std::move(bytes));
    }
  }
}

// Starts a process that removes `path` once this one has ended, however it ends: GDK ends the
// process with _exit when the display goes away, also during GTK's start, and SIGKILL runs no
// clean-up at all. It waits for the end of a pipe whose other end only this process holds (closed
// on exec), then runs rm; it keeps none of this process's other descriptors, and the signals that
// this process blocks stay blocked in it, so that what ends this process from its terminal does
// not end it first. Call while the process has one thread.
void removeWhenThisProcessEnds(const std::string& path) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    // Its standard input is the pipe; everything else goes (the message's socket, the writing
    // end).
    const int devNull = open("/dev/null", O_RDWR);
    dup2(ends[0], 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    close_range(3, ~0U, 0);
    char byte = 0;
    while (read(0, &byte, 1) < 0 && errno == EINTR) {
    }
    execl("/bin/rm", "rm", "-rf", "--", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  if (child < 0) {
    close(ends[1]);
  }
  // Otherwise the writing end stays open to the process's end.
}

// A folder of the program's own in the temporary folder, for what GTK's start needs written
// somewhere: fontconfig's configuration (font_cache_settings.h), and the runtime folder when
// XDG_RUNTIME_DIR is not set. Without XDG_RUNTIME_DIR, GLib takes the user's cache folder
// (~/.cache) for the runtime folder and creates it when it is not there (GIO's modules ask for it
// while GTK starts), and the dconf settings backend would keep its state there: writes into the
// user's home, which this program must not make. Nothing else knows of the folder, so nothing in
// it is worth keeping once GTK has started: it is removed as soon as the dialog is up, again at
// the end in case anything has put it back, by the watchdog on a signal, and, when the process
// ends without any of these (a display that goes away), by removeWhenThisProcessEnds. Empty path
// when it could not be made.
class PrivateFolder {
 public:
  // Call while the process has one thread.
  PrivateFolder() {
    gchar* made = g_dir_make_tmp("quillane-alert-XXXXXX", nullptr);
    if (made != nullptr) {
      path_ = made;
      g_free(made);
      removeWhenThisProcessEnds(path_);
      const char* runtime = g_getenv("XDG_RUNTIME_DIR");
      if (runtime == nullptr || runtime[0] == '\0') {
        g_setenv("XDG_RUNTIME_DIR", path_.c_str(), TRUE);
        ownsRuntimeFolder_ = true;
      }
    }
  }
  ~PrivateFolder() { remove(); }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }
  // Whether the session had no runtime folder, and this one stands for it.
  bool ownsRuntimeFolder() const { return ownsRuntimeFolder_; }
  void remove() const {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }

 private:
  std::string path_;
  bool ownsRuntimeFolder_ = false;
};

gboolean removePrivateFolder(gpointer folder) {
  static_cast<const PrivateFolder*>(folder)->remove();
  return G_SOURCE_REMOVE;
}

// Whether a program on the session bus at DBUS_SESSION_BUS_ADDRESS owns `name` now, asked
// without starting it; false when there is no address (no bus is ever autolaunched for this), no
// bus there, or no answer within a second.
bool hasOwnerOnSessionBus(const char* name) {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || address[0] == '\0') {
    return false;
  }
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (bus == nullptr) {
    return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
      nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return owned != FALSE;
}

// Keeps the services that the session bus would start at GTK's request from writing in the
// user's home. GIO stays on the local file system (the dialog opens no file), so that the bus
// does not start the GVfs daemons. And when the session has no runtime folder (`noRuntimeFolder`),
// a service that the bus starts takes ~/.cache for its own, as the accessibility bus does (and the
// dconf client inside it): the dialog then asks for the accessibility bus only when the session
// already provides one (AT_SPI_BUS_ADDRESS, or a running org.a11y.Bus), and goes without it
// otherwise. Only this process's environment changes, never the session's.
void keepServicesFromWritingInTheHome(bool noRuntimeFolder) {
  g_setenv("GIO_USE_VFS", "local", TRUE);
  if (!noRuntimeFolder || g_strcmp0(g_getenv("NO_AT_BRIDGE"), "1") == 0) {
    return;
  }
  const char* address = g_getenv("AT_SPI_BUS_ADDRESS");
  const bool accessibilityProvided =
      (address != nullptr && address[0] != '\0') || hasOwnerOnSessionBus("org.a11y.Bus");
  if (!accessibilityProvided) {
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
  }
}

// A label of the dialog: left-aligned, wrapped within the maximum width (setWrappedMarkup).
GtkWidget* wrappedLabel(const std::string& markup) {
  GtkWidget* widget = gtk_label_new(nullptr);
  GtkLabel* label = GTK_LABEL(widget);
  gtk_label_set_xalign(label, 0);
  gtk_label_set_yalign(label, 0);
  gtk_label_set_justify(label, GTK_JUSTIFY_LEFT);
  gtk_label_set_line_wrap(label, TRUE);
  gtk_label_set_max_width_chars(label, kMaxWidthCharacters);
  quillane::setWrappedMarkup(label, markup.c_str(), kMaxWidthCharacters);
  return widget;
}

// The dialog's own keys: Return, Enter and Space press OK, the one button, and Escape closes the
// dialog, with Shift or nothing held. GTK's key bindings do the same, but on a Wayland seat whose
// keyboard arrives after GTK's start, or that sends a new keymap (a keyboard plugged in, a
// virtual keyboard), none of them acts: the keys reach the window, translated with the current
// keymap, and nothing presses OK. The key's symbol is read here, so the keys act on any seat.
gboolean answeredByKey(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const guint held = event->state & gtk_accelerator_get_default_mod_mask() & ~GDK_SHIFT_MASK;
  if (held != 0) {
    return FALSE;
  }
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
      return TRUE;
    case GDK_KEY_Escape:
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
      return TRUE;
    default:
      return FALSE;
  }
}

// The dialog of `message`, not shown yet: the icon at the left of the heading and the text, OK
// below, the default.
GtkWidget* alertDialog(const quillane::AlertMessage& message) {
  GtkWidget* dialog = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, kApplicationName);
  gtk_window_set_icon_name(window, kWindowIconName);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);

  const bool information = message.text.kind == quillane::AlertKind::information;
  GtkWidget* icon = gtk_image_new_from_icon_name(
      information ? "dialog-information" : "dialog-warning", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icon, GTK_ALIGN_START);

  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(texts), wrappedLabel(quillane::headingMarkup(message.title)), FALSE,
                     FALSE, 0);
  GtkWidget* textLabel = nullptr;
  if (!message.text.pieces.empty()) {
    textLabel = wrappedLabel("");
    gtk_box_pack_start(GTK_BOX(texts), textLabel, FALSE, FALSE, 0);
  }

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(row), 16);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  gtk_widget_show_all(row);

  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(answeredByKey), nullptr);
  if (textLabel != nullptr) {
    quillane::fitTextToMonitor(dialog, GTK_LABEL(textLabel), message.text, kMaxWidthCharacters);
  }
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);  // X11 only, see above
  gtk_window_set_keep_above(window, TRUE);              // X11 only, see above
  return dialog;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<pid_t> parent = argc == 2 ? parsedPid(argv[1]) : std::nullopt;
  if (!parent) {
    std::fprintf(stderr, "usage: quillane-alert PARENT_PID < MESSAGE\n");
    return kUsage;
  }
  // From here on the signals that end a program wait for the watchdog, which removes the private
  // folder first.
  quillane::blockWatchedSignals();
  // Made before the watchdog, so that it goes last, after the watchdog, which may remove it
  // meanwhile.
  PrivateFolder privateFolder;
  // From here on SIGTERM, also the one of the parent's end, ends the program at any moment.
  quillane::AlertWatchdog watchdog(kQuietStartDeadline, kStartLimit, kParentGone, kNoDisplay,
                                   [&privateFolder] { privateFolder.remove(); });
  if (!endsWithParent(*parent)) {
    return kParentGone;
  }
  const std::optional<std::string> input = standardInput(quillane::kMaxAlertMessageBytes);
  const std::optional<quillane::AlertMessage> message =
      input ? quillane::decodedAlertMessage(*input) : std::nullopt;
  if (!message) {
    std::fprintf(stderr, "quillane-alert: no alert message on standard input\n");
    return kUsage;
  }

  if (privateFolder.path().empty() ||
      !quillane::useFontconfigWithoutCacheWrites(privateFolder.path() + "/fonts.conf")) {
    std::fprintf(stderr, "quillane-alert: fontconfig cannot be kept from writing its cache\n");
    return kNoDisplay;
  }
  keepServicesFromWritingInTheHome(privateFolder.ownsRuntimeFolder());
  g_set_prgname(kProgramName);
  if (!message->activationToken.empty()) {
    g_setenv("DESKTOP_STARTUP_ID", message->activationToken.c_str(), TRUE);
  }
  // GTK is given no arguments: nothing of the message is ever read as its options.
  if (!gtk_init_check(nullptr, nullptr)) {
    return kNoDisplay;
  }
  // GTK sets the class from the program name, capitalised, while it starts; the X11 window class
  // then reads "quillane", "quillane", like the Wayland application id.
  gdk_set_program_class(kProgramName);
  quillane::keepGtkFromReloadingFontconfig();
#ifdef GDK_WINDOWING_WAYLAND
  // GDK's Wayland backend does not read DESKTOP_STARTUP_ID: it is handed the token here.
  if (GdkDisplay* display = gdk_display_get_default();
      !message->activationToken.empty() && GDK_IS_WAYLAND_DISPLAY(display)) {
    gdk_wayland_display_set_startup_notification_id(display, message->activationToken.c_str());
  }
#endif
  GtkWidget* dialog = alertDialog(*message);
  // Presenting a window that is already shown is what asks the desktop to activate it, with the
  // token on Wayland; presenting one that is not only shows it.
  gtk_widget_show(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  watchdog.shown([dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_NONE); });
  g_idle_add(removePrivateFolder, &privateFolder);

  // Blocks until OK is pressed, the window is closed or the parent ends; which one of the first
  // two is not read.
  gtk_dialog_run(GTK_DIALOG(dialog));
  const bool parentGone = watchdog.dismissedBySignal();
  // The watchdog no longer dismisses anything: the dialog goes now.
  watchdog.shown({});
  gtk_widget_destroy(dialog);  // the dialog owns itself as a toplevel: this releases it
  // Lets the window go from the screen before the caller goes on.
  while (gtk_events_pending()) {
    gtk_main_iteration_do(FALSE);
  }
  return parentGone ? kParentGone : kShown;
}
