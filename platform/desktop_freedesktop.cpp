#include "platform/desktop_freedesktop.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/glib_handles.h"

namespace quillane {

namespace {

constexpr char kBusName[] = "org.freedesktop.FileManager1";
constexpr char kObjectPath[] = "/org/freedesktop/FileManager1";
constexpr char kInterface[] = "org.freedesktop.FileManager1";

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of a transport that GDBus does not know: connecting to it fails at once.
constexpr char kNoBusAddress[] = "disabled:";

bool isNonEmpty(const char* value) {
  return value != nullptr && value[0] != '\0';
}

// The session bus's address: DBUS_SESSION_BUS_ADDRESS when set, else the socket
// $XDG_RUNTIME_DIR/bus when there is one, else nothing. GDBus itself would go on to autolaunch a
// bus of its own (dbus-launch) that outlives the process and can start any service installed on
// the machine; that is never wanted here.
std::optional<std::string> sessionBusAddress() {
  const char* address = g_getenv(kAddressVariable);
  if (isNonEmpty(address)) {
    return std::string(address);
  }
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!isNonEmpty(runtime)) {
    return std::nullopt;
  }
  const std::string socket = std::string(runtime) + "/bus";
  struct stat status {};
  if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
    return std::nullopt;
  }
  const glib::String escaped(g_dbus_address_escape_value(socket.c_str()));
  return "unix:path=" + std::string(escaped.get());
}

// What is at `path`, links followed.
enum class Kind { missing, folder, other };

Kind kindAt(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return Kind::missing;
  }
  return S_ISDIR(status.st_mode) ? Kind::folder : Kind::other;
}

// The folder that holds `path` ("/" for an entry of the root).
std::string enclosingFolder(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The percent-encoded file URI of the absolute `path`, or nothing when GLib refuses the path.
std::optional<std::string> fileURI(const std::string& path) {
  GError* raw = nullptr;
  const glib::String uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
  const glib::Error error(raw);
  if (!uri) {
    return std::nullopt;
  }
  return std::string(uri.get());
}

// A wait on a private main context for one asynchronous GDBus operation, with a deadline: when it
// passes, the operation is cancelled. Only this context is iterated, so none of the application's
// sources (timers, alerts) runs meanwhile. Construct on the thread that starts the operations.
class BoundedWait {
 public:
  BoundedWait(GMainContext* context, std::chrono::milliseconds limit)
      : context_(context),
        cancellable_(g_cancellable_new()),
        timer_(g_timeout_source_new(static_cast<guint>(limit.count()))) {
    g_source_set_callback(timer_.get(), &BoundedWait::cancel, cancellable_.get(), nullptr);
    g_source_attach(timer_.get(), context_);
    g_main_context_push_thread_default(context_);  // where the operations' callbacks go
  }
  ~BoundedWait() { g_main_context_pop_thread_default(context_); }
  BoundedWait(const BoundedWait&) = delete;
  BoundedWait& operator=(const BoundedWait&) = delete;

  GCancellable* cancellable() const { return cancellable_.get(); }

  // Iterates the context until `done`, which the operation's callback sets. The callback always
  // comes, with a cancellation error at the latest once the deadline has passed.
  void until(const bool& done) {
    while (!done) {
      g_main_context_iteration(context_, TRUE);
    }
  }

 private:
  static gboolean cancel(gpointer cancellable) {
    g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
    return G_SOURCE_REMOVE;
  }

  GMainContext* context_;
  glib::Object<GCancellable> cancellable_;
  glib::Source timer_;
};

// The outcome of one asynchronous operation, filled in by its callback.
template <typename T>
struct Outcome {
  bool done = false;
  T value;
};

void connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* outcome = static_cast<Outcome<glib::Object<GDBusConnection>>*>(data);
  GError* raw = nullptr;
  outcome->value.reset(g_dbus_connection_new_for_address_finish(result, &raw));
  const glib::Error error(raw);
  outcome->done = true;
}

void answered(GObject* connection, GAsyncResult* result, gpointer data) {
  auto* outcome = static_cast<Outcome<glib::Variant>*>(data);
  GError* raw = nullptr;
  outcome->value.reset(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &raw));
  const glib::Error error(raw);
  outcome->done = true;
}

class FreedesktopWorkspace final : public Workspace {
 public:
  // D-Bus strings are UTF-8: a startup id that is not is sent as "".
  explicit FreedesktopWorkspace(std::string startupId)
      : startupId_(g_utf8_validate(startupId.data(), static_cast<gssize>(startupId.size()), nullptr)
                       ? std::move(startupId)
                       : std::string()),
        context_(g_main_context_new()) {
    if (const char* address = g_getenv(kAddressVariable)) {
      inheritedAddress_ = address;
    }
  }

  bool openURL(const FileURL& url) override {
    const std::string& path = url.path();
    if (kindAt(path) != Kind::folder) {
      return false;  // nothing to show, and a file must not reach a handler that would launch it
    }
    const std::optional<std::string> uri = fileURI(path);
    if (!uri) {
      return false;
    }
    return callFileManager("ShowFolders", {*uri}) || openWithDefaultHandler(path);
  }

  void activateFileViewerSelectingURLs(const std::vector<FileURL>& urls) override {
    std::vector<std::string> uris;
    std::vector<std::string> folders;
    for (const FileURL& url : urls) {
      const std::string& path = url.path();
      std::optional<std::string> uri;
      if (kindAt(path) != Kind::missing) {
        uri = fileURI(path);
      }
      if (!uri) {
        continue;
      }
      uris.push_back(std::move(*uri));
      const std::string folder = enclosingFolder(path);
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(folder);
      }
    }
    if (uris.empty() || callFileManager("ShowItems", uris)) {
      return;
    }
    for (const std::string& folder : folders) {
      openWithDefaultHandler(folder);
    }
  }

 private:
  // Calls `method` with `uris` and the startup id. True when the file manager answered without an
  // error within kFileManagerCallTimeout, which covers connecting to the bus too.
  bool callFileManager(const char* method, const std::vector<std::string>& uris) {
    BoundedWait wait(context_.get(), kFileManagerCallTimeout);
    GDBusConnection* bus = sessionBus(wait);
    if (bus == nullptr) {
      return false;
    }
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& uri : uris) {
      g_variant_builder_add(&list, "s", uri.c_str());
    }
    // Auto-start stays allowed: the bus starts the file manager when it is not running yet. The
    // call has no timeout of its own: the wait's deadline cancels it.
    Outcome<glib::Variant> reply;
    g_dbus_connection_call(bus, kBusName, kObjectPath, kInterface, method,
                           g_variant_new("(ass)", &list, startupId_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, G_MAXINT, wait.cancellable(), answered, &reply);
    wait.until(reply.done);
    return reply.value != nullptr;
  }

  // The session bus, connected on first use within `wait`; null when there is none or it cannot
  // be reached in time.
  GDBusConnection* sessionBus(BoundedWait& wait) {
    if (busTried_) {
      return bus_.get();
    }
    busTried_ = true;
    if (const std::optional<std::string> address = sessionBusAddress()) {
      Outcome<glib::Object<GDBusConnection>> connection;
      g_dbus_connection_new_for_address(
          address->c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, wait.cancellable(), connected, &connection);
      wait.until(connection.done);
      bus_ = std::move(connection.value);
    }
    if (!bus_) {
      keepGioOffTheBus();
    }
    return bus_.get();
  }

  // GIO's launcher connects to the session bus on its own (to announce the launch), with no time
  // limit and with autolaunch. Once the bus is known to be unusable, the process's own address is
  // pointed at nothing, so that the default handler still starts at once; the handler is given
  // the environment as it was (openWithDefaultHandler).
  void keepGioOffTheBus() {
    g_setenv(kAddressVariable, kNoBusAddress, TRUE);
    busDisabled_ = true;
  }

  // Opens the folder `folder` with the desktop's default handler for folders. Only ever called
  // with a folder, so that no file is launched.
  bool openWithDefaultHandler(const std::string& folder) {
    const std::optional<std::string> uri = fileURI(folder);
    if (!uri) {
      return false;
    }
    const glib::Object<GAppLaunchContext> launch(g_app_launch_context_new());
    if (busDisabled_) {
      if (inheritedAddress_) {
        g_app_launch_context_setenv(launch.get(), kAddressVariable, inheritedAddress_->c_str());
      } else {
        g_app_launch_context_unsetenv(launch.get(), kAddressVariable);
      }
    }
    GError* raw = nullptr;
    const bool launched =
        g_app_info_launch_default_for_uri(uri->c_str(), launch.get(), &raw) != FALSE;
    const glib::Error error(raw);
    return launched;
  }

  std::string startupId_;
  std::optional<std::string> inheritedAddress_;
  glib::MainContext context_;
  glib::Object<GDBusConnection> bus_;
  bool busTried_ = false;
  bool busDisabled_ = false;
};

}  // namespace

std::unique_ptr<Workspace> makeFreedesktopWorkspace(std::string startupId) {
  return std::make_unique<FreedesktopWorkspace>(std::move(startupId));
}

}  // namespace quillane
