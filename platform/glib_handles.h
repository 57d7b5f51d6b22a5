// Owning handles for the GLib types the desktop backends hold: each releases its object with the
// matching GLib call when it goes, so no early return can leak one.
//
//   GError* raw = nullptr;
//   glib::Object<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
//   glib::Error error(raw);
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace quillane::glib {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct Free {
  void operator()(gpointer memory) const { g_free(memory); }
};

// A GObject of type T, released with g_object_unref.
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
// A string that GLib allocated, released with g_free.
using String = std::unique_ptr<gchar, Free>;

}  // namespace quillane::glib
