// The clipboard's image, requested asynchronously from GTK (no nested main loop).

#include <sodium.h>

#include "../gtk.impl.hpp"
#include "platform/plugins/desktop.hpp"

namespace platform::scripts {
extern const std::string_view clipboard_manager;
}

namespace platform {

namespace {

std::string base64(const guchar* data, std::size_t size) {
  // The length from libsodium includes a closing zero byte, which pop_back removes: 3 input bytes
  // ask for 5, of which 4 are text. Empty input asks for 1 and ends as an empty string.
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

// {"rgba": base64 of width * height * 4 bytes, "width", "height"}.
Json image_json(GdkPixbuf* pixbuf) {
  // Adding alpha returns a new pixbuf, so the other branch takes an extra reference; either way
  // rgba has one of its own to release, and the caller's stays untouched.
  glib::Object<GdkPixbuf> rgba(gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                                 : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  int width = gdk_pixbuf_get_width(rgba.get()), height = gdk_pixbuf_get_height(rgba.get());
  int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
  std::string packed;
  packed.reserve(static_cast<std::size_t>(width) * height * 4);
  // Rows may be padded, so they are copied one by one without the padding: at width 3, 12 bytes
  // are taken from each row, whatever the stride.
  for (int y = 0; y < height; ++y) packed.append(reinterpret_cast<const char*>(pixels + y * stride), width * 4);
  return {{"rgba", base64(reinterpret_cast<const guchar*>(packed.data()), packed.size())}, {"width", width}, {"height", height}};
}

}  // namespace

Plugin clipboard_plugin() {
  Plugin plugin;
  plugin.name = "clipboard-manager";
  plugin.page_script = std::string(scripts::clipboard_manager);
  plugin.commands["read_image"] = [](Invocation inv) {
    // Without a usable toolkit the answer is null, the same as for a clipboard without an image.
    if (!inv.app().backend().ensure_toolkit()) return inv.resolve(nullptr);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // The request returns before the image arrives, so the invocation moves to the heap and
    // travels as the callback's data.
    gtk_clipboard_request_image(
        clipboard,
        +[](GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
          // Takes ownership back, so the invocation is freed once it has been answered.
          std::unique_ptr<Invocation> inv(static_cast<Invocation*>(data));
          inv->resolve(pixbuf ? image_json(pixbuf) : Json(nullptr));
        },
        new Invocation(std::move(inv)));
  };
  return plugin;
}

}  // namespace platform
