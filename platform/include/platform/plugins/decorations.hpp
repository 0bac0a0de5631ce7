#pragma once
// Custom window decorations (plug-in "decorations"): the overlay title bar into which the page
// places its own window controls, and the snap-layout overlay of systems that have one.
//
// This desktop keeps the window manager's title bar: the overlay title bar is unsupported here and
// the snap overlay has nothing to show. Main thread only.

#include "platform/plugin.hpp"
#include "platform/result.hpp"

namespace platform {

class Window;

namespace decorations {
// Asks for the overlay title bar on `window`.
Result<void> create_overlay_titlebar(Window& window);
}  // namespace decorations

Plugin decorations_plugin();

}  // namespace platform
