#pragma once
// Desktop services: the "notification" plug-in (the desktop's notification service over D-Bus;
// without one, notify resolves and prints one line on stderr) and the "clipboard-manager"
// plug-in (read_image: the clipboard's image as RGBA bytes, or null).

#include "platform/plugin.hpp"

namespace platform {

Plugin notification_plugin();
Plugin clipboard_plugin();

}  // namespace platform
