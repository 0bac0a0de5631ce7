#pragma once
// RAII for GLib ownership, and a helper to hand C callbacks heap data with a destroy notify.

#include <glib-object.h>

#include <functional>
#include <memory>

namespace platform::glib {

struct ObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct Free {
  void operator()(gpointer p) const { g_free(p); }
};
using Chars = std::unique_ptr<gchar, Free>;

struct ErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct BytesUnref {
  void operator()(GBytes* b) const {
    if (b) g_bytes_unref(b);
  }
};
using Bytes = std::unique_ptr<GBytes, BytesUnref>;

// Runs `fn` on the default main context (the GTK thread). Safe from any thread.
void invoke_on_main(std::function<void()> fn);

}  // namespace platform::glib
