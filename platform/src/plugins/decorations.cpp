// The "decorations" plug-in on a desktop that draws its own title bars.
#include "platform/plugins/decorations.hpp"

#include "platform/window.hpp"

namespace platform {

namespace decorations {

Result<void> create_overlay_titlebar(Window& window) {
  if (!window.exists()) return fail("window " + window.label() + " not found");
  return fail("unsupported: this desktop draws the title bar of window " + window.label());
}

}  // namespace decorations

Plugin decorations_plugin() {
  Plugin plugin;
  plugin.name = "decorations";
  // The snap-layout overlay belongs to another desktop; here the window manager offers its own
  // tiling, so the request is answered and nothing is shown.
  plugin.commands["show_snap_overlay"] = immediate([](const Invocation&) -> Result<Json> { return Json(nullptr); });
  return plugin;
}

}  // namespace platform
