#include "platform/freedesktop/workspace.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/freedesktop/glib_handles.h"

namespace quillane {

namespace {

constexpr char kBusName[] = "org.freedesktop.FileManager1";
constexpr char kObjectPath[] = "/org/freedesktop/FileManager1";
constexpr char kInterface[] = "org.freedesktop.FileManager1";

// The content type of a folder, whose default handler opens a folder when no file manager answers.
constexpr char kFolderType[] = "inode/directory";

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
constexpr char kVfsVariable[] = "GIO_USE_VFS";
// An address of a transport that GDBus does not know: connecting to it fails at once.
constexpr char kNoBusAddress[] = "disabled:";

// How long the bus may take over a question of its own (who owns the name, closing).
constexpr std::chrono::milliseconds kOwnerQueryLimit{1000};
// How often to ask whether a file manager has taken the name.
constexpr std::chrono::milliseconds kOwnerPollInterval{100};

// The session bus's address: DBUS_SESSION_BUS_ADDRESS when set, else the socket
// $XDG_RUNTIME_DIR/bus when there is one, else nothing. GDBus itself would go on to autolaunch a
// bus of its own (dbus-launch) that outlives the process and can start any service installed on
// the machine; that is never wanted here.
std::optional<std::string> sessionBusAddress() {
  if (const std::string_view address = environmentValue(kAddressVariable); !address.empty()) {
    return std::string(address);
  }
  const std::string_view runtime = environmentValue("XDG_RUNTIME_DIR");
  if (runtime.empty()) {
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

// Iterates a private main context, on which the asynchronous GDBus operations below report, until
// their callbacks have come or a deadline has passed. Only this context is iterated, so none of
// the application's sources (timers, alerts) runs meanwhile. Construct on the thread that starts
// the operations; they are started with cancellable(), and cancelled when the object goes.
class PrivateWait {
 public:
  explicit PrivateWait(GMainContext* context)
      : context_(context), cancellable_(g_cancellable_new()) {
    g_main_context_push_thread_default(context_);  // where the operations' callbacks go
  }
  ~PrivateWait() {
    g_cancellable_cancel(cancellable_.get());
    g_main_context_pop_thread_default(context_);
  }
  PrivateWait(const PrivateWait&) = delete;
  PrivateWait& operator=(const PrivateWait&) = delete;

  GCancellable* cancellable() const { return cancellable_.get(); }

  // Iterates the context until `done`, which an operation's callback sets, or until `deadline`.
  // True when `done` was set.
  bool until(const bool& done, std::chrono::steady_clock::time_point deadline) {
    while (!done) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      const glib::Source timer(g_timeout_source_new(static_cast<guint>(left.count())));
      g_source_set_callback(timer.get(), &PrivateWait::wake, nullptr, nullptr);
      g_source_attach(timer.get(), context_);
      g_main_context_iteration(context_, TRUE);
    }
    return true;
  }

  // Cancels the operations and iterates until `done`: a cancelled operation's callback always
  // comes, and it writes to an outcome that must outlive it.
  void cancelAndFinish(const bool& done) {
    g_cancellable_cancel(cancellable_.get());
    while (!done) {
      g_main_context_iteration(context_, TRUE);
    }
  }

 private:
  static gboolean wake(gpointer) { return G_SOURCE_REMOVE; }

  GMainContext* context_;
  glib::Object<GCancellable> cancellable_;
};

// The outcome of one asynchronous operation, filled in by its callback.
template <typename T>
struct Outcome {
  bool done = false;
  T value;
  std::string errorName;  // the D-Bus error's name, when the answer was one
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
  if (error && g_dbus_error_is_remote_error(error.get())) {
    const glib::String name(g_dbus_error_get_remote_error(error.get()));
    outcome->errorName = name.get();
  }
  outcome->done = true;
}

// True for the errors with which the bus itself answers a call that it gave to nobody: no owner
// and no service file, or a service file whose program could not be started or ended before it
// took the name.
bool neverDelivered(const std::string& errorName) {
  return errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         errorName == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
         errorName.rfind("org.freedesktop.DBus.Error.Spawn.", 0) == 0;
}

// How a file-manager call ended.
enum class CallResult {
  shown,           // the file manager answered without an error
  refused,         // an error answer, or no answer in time, from a file manager that had the call
  neverDelivered,  // no file manager had the call: no bus, no owner, none could be started
};

// A bus connection on its way, started before it is needed (prepare). Its callback writes here.
struct PendingConnection {
  PendingConnection() : cancellable(g_cancellable_new()) {}
  glib::Object<GCancellable> cancellable;
  Outcome<glib::Object<GDBusConnection>> outcome;
};

constexpr auto kBusConnectionFlags = static_cast<GDBusConnectionFlags>(
    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);

class SessionBusWorkspace final : public FreedesktopWorkspace {
 public:
  explicit SessionBusWorkspace(ActivationTokenSource tokens)
      : tokens_(tokens), context_(g_main_context_new()) {
    if (const char* address = g_getenv(kAddressVariable)) {
      inheritedAddress_ = address;
    }
    keepGioToTheLocalFileSystem();
  }

  ~SessionBusWorkspace() override { finishConnecting(true); }
  SessionBusWorkspace(const SessionBusWorkspace&) = delete;
  SessionBusWorkspace& operator=(const SessionBusWorkspace&) = delete;

  void prepare() override {
    if (!busTried_ && !pending_) {
      startConnecting();
    }
  }

  void withdraw() override {
    finishConnecting(true);
    if (bus_) {
      PrivateWait wait(context_.get());
      closeBus(wait);
    }
    busTried_ = false;
  }

  bool openFolder(const std::string& path) override {
    const std::optional<std::string> uri = fileURI(path);
    if (!uri) {
      return false;
    }
    const std::string token = takeToken();
    const CallResult result = callFileManager("ShowFolders", {*uri}, token);
    if (result == CallResult::shown) {
      return true;
    }
    return openWithDefaultHandler(path, result == CallResult::neverDelivered ? token : "");
  }

  void revealItems(const std::vector<std::string>& paths) override {
    std::vector<std::string> uris;
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
      std::optional<std::string> uri = fileURI(path);
      if (!uri) {
        continue;
      }
      uris.push_back(std::move(*uri));
      const std::string folder = enclosingFolder(path);
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(folder);
      }
    }
    if (uris.empty()) {
      return;
    }
    const std::string token = takeToken();
    const CallResult result = callFileManager("ShowItems", uris, token);
    if (result == CallResult::shown) {
      return;
    }
    // The token, when still unused, goes to the first launch only.
    std::string launchToken = result == CallResult::neverDelivered ? token : "";
    bool launched = false;
    for (const std::string& folder : folders) {
      launched =
          openWithDefaultHandler(folder, std::exchange(launchToken, std::string())) || launched;
    }
    if (launched && result == CallResult::neverDelivered) {
      revealAgainOnceOwned(uris);
    }
  }

 private:
  // The launch's token if nothing has used it yet, else "". A token that is not UTF-8 cannot
  // travel in a D-Bus string and is dropped.
  std::string takeToken() {
    std::string token = takeActivationToken(tokens_);
    if (!g_utf8_validate(token.data(), static_cast<gssize>(token.size()), nullptr)) {
      return "";
    }
    return token;
  }

  // Calls `method` with `uris` and `startupId`, with the deadlines described in the header.
  CallResult callFileManager(const char* method, const std::vector<std::string>& uris,
                             const std::string& startupId) {
    const auto start = std::chrono::steady_clock::now();
    PrivateWait wait(context_.get());
    GDBusConnection* bus = sessionBus(wait, start + kFileManager1CallTimeout);
    if (bus == nullptr) {
      return CallResult::neverDelivered;
    }
    // Auto-start stays allowed: the bus starts the file manager when it is not running yet. The
    // call has no timeout of its own: the deadlines cancel it.
    Outcome<glib::Variant> reply;
    g_dbus_connection_call(bus, kBusName, kObjectPath, kInterface, method,
                           callParameters(uris, startupId), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           G_MAXINT, wait.cancellable(), answered, &reply);
    if (wait.until(reply.done, start + kFileManager1CallTimeout)) {
      return resultOf(reply);
    }
    if (nameHasOwner(wait, std::chrono::steady_clock::now() + kOwnerQueryLimit)) {
      // The file manager has the call: its window will come, so no other is opened meanwhile.
      if (wait.until(reply.done, start + kLateAnswerLimit)) {
        return resultOf(reply);
      }
      wait.cancelAndFinish(reply.done);
      return CallResult::refused;
    }
    // The bus holds the call until the file manager it is starting takes the name. A call whose
    // sender has gone is never delivered, so closing the connection withdraws it.
    wait.cancelAndFinish(reply.done);
    closeBus(wait);
    return CallResult::neverDelivered;
  }

  static GVariant* callParameters(const std::vector<std::string>& uris,
                                  const std::string& startupId) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& uri : uris) {
      g_variant_builder_add(&list, "s", uri.c_str());
    }
    return g_variant_new("(ass)", &list, startupId.c_str());
  }

  static CallResult resultOf(const Outcome<glib::Variant>& reply) {
    if (reply.value) {
      return CallResult::shown;
    }
    return neverDelivered(reply.errorName) ? CallResult::neverDelivered : CallResult::refused;
  }

  // After a reveal went to the default handler because no file manager had the name: when a file
  // manager takes the name within kSecondRevealWait (the handler just started), asks it once to
  // select the items. It is never started by the bus for this.
  void revealAgainOnceOwned(const std::vector<std::string>& uris) {
    const auto start = std::chrono::steady_clock::now();
    PrivateWait wait(context_.get());
    GDBusConnection* bus = sessionBus(wait, start + kFileManager1CallTimeout);
    if (bus == nullptr) {
      return;
    }
    bool owned = false;
    while (!(owned = nameHasOwner(wait, start + kSecondRevealWait)) &&
           std::chrono::steady_clock::now() + kOwnerPollInterval < start + kSecondRevealWait) {
      bool never = false;
      wait.until(never, std::chrono::steady_clock::now() + kOwnerPollInterval);
    }
    if (!owned) {
      return;
    }
    Outcome<glib::Variant> reply;
    g_dbus_connection_call(bus, kBusName, kObjectPath, kInterface, "ShowItems",
                           callParameters(uris, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           G_MAXINT, wait.cancellable(), answered, &reply);
    if (!wait.until(reply.done, std::chrono::steady_clock::now() + kFileManager1CallTimeout)) {
      wait.cancelAndFinish(reply.done);
    }
  }

  // True when someone owns the file manager's name, as the bus says before `deadline`.
  bool nameHasOwner(PrivateWait& wait, std::chrono::steady_clock::time_point deadline) {
    if (!bus_) {
      return false;
    }
    Outcome<glib::Variant> reply;
    g_dbus_connection_call(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kBusName),
                           G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, G_MAXINT,
                           wait.cancellable(), answered, &reply);
    if (!wait.until(reply.done, deadline)) {
      wait.cancelAndFinish(reply.done);
      return false;
    }
    gboolean owned = FALSE;
    if (reply.value) {
      g_variant_get(reply.value.get(), "(b)", &owned);
    }
    return owned != FALSE;
  }

  // Closes the connection, within kOwnerQueryLimit. The next call connects anew.
  void closeBus(PrivateWait& wait) {
    bool closed = false;
    g_dbus_connection_close(
        bus_.get(), wait.cancellable(),
        [](GObject* connection, GAsyncResult* result, gpointer done) {
          g_dbus_connection_close_finish(G_DBUS_CONNECTION(connection), result, nullptr);
          *static_cast<bool*>(done) = true;
        },
        &closed);
    wait.until(closed, std::chrono::steady_clock::now() + kOwnerQueryLimit);
    if (!closed) {
      wait.cancelAndFinish(closed);
    }
    bus_.reset();
    busTried_ = false;
  }

  // Starts connecting to the session bus, when there is one; the connection is made on GDBus's
  // own threads, and its callback comes on the private context.
  void startConnecting() {
    const std::optional<std::string> address = sessionBusAddress();
    if (!address) {
      return;
    }
    pending_ = std::make_unique<PendingConnection>();
    g_main_context_push_thread_default(context_.get());
    g_dbus_connection_new_for_address(address->c_str(), kBusConnectionFlags, nullptr,
                                      pending_->cancellable.get(), connected, &pending_->outcome);
    g_main_context_pop_thread_default(context_.get());
  }

  // Ends the connection on its way, if any: waits for it until `deadline` (cancelling it then), or
  // cancels it at once when `cancel`. What it made, if anything, goes to bus_.
  void finishConnecting(bool cancel, std::chrono::steady_clock::time_point deadline = {}) {
    if (!pending_) {
      return;
    }
    if (!cancel) {
      PrivateWait wait(context_.get());
      wait.until(pending_->outcome.done, deadline);
    }
    g_cancellable_cancel(pending_->cancellable.get());
    while (!pending_->outcome.done) {
      g_main_context_iteration(context_.get(), TRUE);  // a cancelled operation still calls back
    }
    if (pending_->outcome.value) {
      bus_ = std::move(pending_->outcome.value);
    }
    pending_.reset();
  }

  // The session bus, connected on first use (or by prepare()) before `deadline`; null when there
  // is none or it cannot be reached in time.
  GDBusConnection* sessionBus(PrivateWait&, std::chrono::steady_clock::time_point deadline) {
    if (busTried_) {
      return bus_.get();
    }
    busTried_ = true;
    if (!pending_) {
      startConnecting();
    }
    finishConnecting(false, deadline);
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

  // GIO stays on the local file system in this process, before anything here uses it: its GVfs
  // module would ask the session bus for the GVfs daemons, which take ~/.cache for their runtime
  // folder in a session without XDG_RUNTIME_DIR, and nothing here needs any other file system
  // (folders are handed over as file URIs). The default handler is given the variable as it was
  // (openWithDefaultHandler).
  void keepGioToTheLocalFileSystem() {
    if (const char* inherited = g_getenv(kVfsVariable)) {
      inheritedVfs_ = inherited;
    }
    g_setenv(kVfsVariable, "local", TRUE);
  }

  // Opens the folder `folder` with the desktop's default handler for folders, handing it
  // `startupId` when not empty. Only ever called with a folder, so that no file is launched.
  bool openWithDefaultHandler(const std::string& folder, const std::string& startupId) {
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
    if (inheritedVfs_) {
      g_app_launch_context_setenv(launch.get(), kVfsVariable, inheritedVfs_->c_str());
    } else {
      g_app_launch_context_unsetenv(launch.get(), kVfsVariable);
    }
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
      if (startupId.empty()) {
        g_app_launch_context_unsetenv(launch.get(), variable);
      } else {
        g_app_launch_context_setenv(launch.get(), variable, startupId.c_str());
      }
    }
    // The handler for folders, asked for by type: GIO would otherwise query the file for its type
    // first, on the main thread, from a drive that may have stopped answering.
    const glib::Object<GAppInfo> handler(g_app_info_get_default_for_type(kFolderType, FALSE));
    if (!handler) {
      return false;
    }
    GList uris{const_cast<char*>(uri->c_str()), nullptr, nullptr};
    GError* raw = nullptr;
    const bool launched = g_app_info_launch_uris(handler.get(), &uris, launch.get(), &raw) != FALSE;
    const glib::Error error(raw);
    return launched;
  }

  ActivationTokenSource tokens_;
  std::optional<std::string> inheritedAddress_;
  std::optional<std::string> inheritedVfs_;
  glib::MainContext context_;
  glib::Object<GDBusConnection> bus_;
  std::unique_ptr<PendingConnection> pending_;
  bool busTried_ = false;
  bool busDisabled_ = false;
};

}  // namespace

void FreedesktopWorkspace::reveal(const std::vector<FileURL>& urls) {
  std::vector<std::string> paths;
  paths.reserve(urls.size());
  for (const FileURL& url : urls) {
    paths.push_back(url.path());
  }
  revealItems(paths);
}

std::unique_ptr<FreedesktopWorkspace> makeFreedesktopWorkspace(ActivationTokenSource tokens) {
  return std::make_unique<SessionBusWorkspace>(tokens);
}

}  // namespace quillane
