// Owning handles for the GLib types the desktop backends hold: each releases its object with the
// matching GLib call when it goes, so no early return can leak one.
//
//   GError* raw = nullptr;
//   glib::String uri(g_filename_to_uri(path, nullptr, &raw));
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
struct MainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
// Takes the source off its context (when attached) and drops the reference.
struct SourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};

// A GObject of type T, released with g_object_unref.
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
// A string that GLib allocated, released with g_free.
using String = std::unique_ptr<gchar, Free>;
using MainContext = std::unique_ptr<GMainContext, MainContextUnref>;
using MainLoop = std::unique_ptr<GMainLoop, MainLoopUnref>;
using Source = std::unique_ptr<GSource, SourceDestroy>;

}  // namespace quillane::glib
