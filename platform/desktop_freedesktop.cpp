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

bool isNonEmpty(const char* value) {
  return value != nullptr && value[0] != '\0';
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

// Opens the folder `folder` with the desktop's default handler for folders. Only ever called
// with a folder, so that no file is launched.
bool openWithDefaultHandler(const std::string& folder) {
  const std::optional<std::string> uri = fileURI(folder);
  if (!uri) {
    return false;
  }
  GError* raw = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &raw) != FALSE;
  const glib::Error error(raw);
  return launched;
}

class FreedesktopWorkspace final : public Workspace {
 public:
  explicit FreedesktopWorkspace(std::string startupId) : startupId_(std::move(startupId)) {}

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
  // error within the timeout.
  bool callFileManager(const char* method, const std::vector<std::string>& uris) {
    GDBusConnection* bus = sessionBus();
    if (bus == nullptr) {
      return false;
    }
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& uri : uris) {
      g_variant_builder_add(&list, "s", uri.c_str());
    }
    // Auto-start stays allowed: the bus starts the file manager when it is not running yet.
    GError* raw = nullptr;
    const glib::Variant reply(g_dbus_connection_call_sync(
        bus, kBusName, kObjectPath, kInterface, method,
        g_variant_new("(ass)", &list, startupId_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
        static_cast<gint>(kFileManagerCallTimeout.count()), nullptr, &raw));
    const glib::Error error(raw);
    return reply != nullptr;
  }

  // The session bus, connected on first use; null when there is none.
  GDBusConnection* sessionBus() {
    if (!busTried_) {
      busTried_ = true;
      GError* raw = nullptr;
      bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
      const glib::Error error(raw);
    }
    return bus_.get();
  }

  std::string startupId_;
  glib::Object<GDBusConnection> bus_;
  bool busTried_ = false;
};

}  // namespace

std::string desktopStartupId(const char* activationToken, const char* startupId) {
  if (isNonEmpty(activationToken)) {
    return activationToken;
  }
  return isNonEmpty(startupId) ? startupId : "";
}

std::unique_ptr<Workspace> makeFreedesktopWorkspace(std::string startupId) {
  return std::make_unique<FreedesktopWorkspace>(std::move(startupId));
}

}  // namespace quillane
