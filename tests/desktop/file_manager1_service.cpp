// A stand-in file manager for the desktop tests: owns org.freedesktop.FileManager1 on the session
// bus and writes one line to a log file for every call it receives, before it answers:
//
//   Method<TAB>startup id<TAB>uri<TAB>uri...
//
//   file_manager1_service LOG [answer [start delay]]
//
// LOG "-" stands for the path in QUILLANE_FILE_MANAGER_LOG, for a bus service file, whose Exec key
// cannot hold a path with quotes. `answer` says how calls are answered: "success" (the default),
// "error" (a D-Bus error), "hang" (never), or "late:MS" (success, MS milliseconds after the call
// came). With a start delay (in milliseconds) it waits that long before it takes the name, as a
// file manager that is slow to start does. It runs until SIGTERM or SIGINT, and exits with status 1
// when the name cannot be had or is lost.

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/freedesktop/glib_handles.h"

namespace {

constexpr char kIntrospection[] = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>)";

enum class Answer { success, error, hang, late };

struct Service {
  std::FILE* log = nullptr;
  Answer answer = Answer::success;
  guint lateMs = 0;
  GMainLoop* loop = nullptr;
  int status = 0;
  // Calls left unanswered on purpose, each holding a reference released at the end.
  std::vector<GDBusMethodInvocation*> held;
};

gboolean answerNow(gpointer invocation) {
  auto* call = static_cast<GDBusMethodInvocation*>(invocation);
  g_dbus_method_invocation_return_value(call, nullptr);  // takes the reference
  return G_SOURCE_REMOVE;
}

void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* service = static_cast<Service*>(data);
  GVariantIter* uris = nullptr;
  const gchar* startupId = nullptr;
  g_variant_get(parameters, "(as&s)", &uris, &startupId);
  std::string line = std::string(method) + "\t" + startupId;
  const gchar* uri = nullptr;
  while (g_variant_iter_next(uris, "&s", &uri)) {
    line += "\t";
    line += uri;
  }
  g_variant_iter_free(uris);
  std::fprintf(service->log, "%s\n", line.c_str());
  std::fflush(service->log);

  switch (service->answer) {
    case Answer::success:
      g_dbus_method_invocation_return_value(invocation, nullptr);
      break;
    case Answer::error:
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "the stand-in file manager refuses");
      break;
    case Answer::hang:
      service->held.push_back(static_cast<GDBusMethodInvocation*>(g_object_ref(invocation)));
      break;
    case Answer::late:
      g_timeout_add(service->lateMs, answerNow, g_object_ref(invocation));
      break;
  }
}

void nameLost(GDBusConnection*, const gchar*, gpointer data) {
  auto* service = static_cast<Service*>(data);
  service->status = 1;
  g_main_loop_quit(service->loop);
}

gboolean stop(gpointer data) {
  g_main_loop_quit(static_cast<Service*>(data)->loop);
  return G_SOURCE_CONTINUE;
}

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* node) const { g_dbus_node_info_unref(node); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s LOG [success|error|hang|late:MS [START-DELAY-MS]]\n", argv[0]);
    return 2;
  }
  Service service;
  const std::string answer = argc >= 3 ? argv[2] : "success";
  if (answer == "error") {
    service.answer = Answer::error;
  } else if (answer == "hang") {
    service.answer = Answer::hang;
  } else if (answer.rfind("late:", 0) == 0) {
    service.answer = Answer::late;
    service.lateMs = static_cast<guint>(std::stoul(answer.substr(5)));
  } else if (answer != "success") {
    std::fprintf(stderr, "unknown answer %s\n", answer.c_str());
    return 2;
  }
  const char* logPath = argv[1];
  if (std::string(logPath) == "-") {
    logPath = std::getenv("QUILLANE_FILE_MANAGER_LOG");
  }
  const std::unique_ptr<std::FILE, FileClose> log(logPath != nullptr ? std::fopen(logPath, "a")
                                                                     : nullptr);
  if (!log) {
    std::perror(argv[1]);
    return 2;
  }
  service.log = log.get();
  if (argc == 4) {
    g_usleep(static_cast<gulong>(std::stoul(argv[3])) * 1000);
  }

  GError* raw = nullptr;
  const quillane::glib::Object<GDBusConnection> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  const quillane::glib::Error error(raw);
  if (!bus) {
    std::fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  const std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node(
      g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  const GDBusInterfaceVTable vtable{methodCall, nullptr, nullptr, {}};
  const guint object =
      g_dbus_connection_register_object(bus.get(), "/org/freedesktop/FileManager1",
                                        node->interfaces[0], &vtable, &service, nullptr, nullptr);
  const quillane::glib::MainLoop loop(g_main_loop_new(nullptr, FALSE));
  service.loop = loop.get();
  const guint name = g_bus_own_name_on_connection(bus.get(), "org.freedesktop.FileManager1",
                                                  G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
                                                  nameLost, &service, nullptr);
  g_unix_signal_add(SIGTERM, stop, &service);
  g_unix_signal_add(SIGINT, stop, &service);

  g_main_loop_run(service.loop);

  g_bus_unown_name(name);
  g_dbus_connection_unregister_object(bus.get(), object);
  for (GDBusMethodInvocation* invocation : service.held) {
    g_object_unref(invocation);
  }
  return service.status;
}
