// quillane_bus_floor: connects to the session bus and exits. Its time, less that of a program
// that does nothing, is the cost of connecting to the bus, against which the desktop path is
// measured.

#include <gio/gio.h>

int main() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return 1;
  }
  g_object_unref(bus);
  return 0;
}
