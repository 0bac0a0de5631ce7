#include "lib.hpp"

namespace larkspan {

// On Windows this hands the native web view to the shell, which only releases the two interface
// references it was given; no other platform has anything to do here.
platform::Plugin webview_setup_plugin() {
  platform::Plugin plugin;
  plugin.name = kWebviewSetupPluginName;
  plugin.on_window_created = [](platform::App&, platform::Window&) {};
  return plugin;
}

}  // namespace larkspan
