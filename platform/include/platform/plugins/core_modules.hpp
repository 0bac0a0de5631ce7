#pragma once
// The platform's core modules beyond "event" and "app": "window" and "webview" act on the
// caller's window (or the one named by "label"); "path", "image", "menu", "tray" and "resources"
// have nothing to do on this platform and answer every command with a clear error.

#include <set>
#include <string>

#include "platform/plugin.hpp"

namespace platform {

Plugin core_window_plugin();
Plugin core_webview_plugin();

// A plug-in whose every command answers "<name>.<command> is not supported on this platform".
Plugin unsupported_plugin(std::string name, const std::set<std::string>& commands);

// Gives every command of `allowed` that `plugin` lacks the not-supported answer.
void answer_missing_as_unsupported(Plugin& plugin, const std::set<std::string>& allowed);

}  // namespace platform
