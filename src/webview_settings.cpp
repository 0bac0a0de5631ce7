// The common web-view settings on this desktop. The WebView2 browser arguments of the Windows
// build (src/win.windows.cpp) have no counterpart in WebKitGTK: loopback addresses bypass any
// proxy through NO_PROXY (set at start), and the disabled features do not exist here.
#include "windows.hpp"

namespace larkspan {

void apply_common_webview_settings(platform::WindowOptions& options, const platform::App& app) {
  const std::string& config = app.paths().config_root;
  if (config.empty()) platform::fatal("Failed to get config dir");
  const std::string& product = app.context().product_name;
  if (product.empty()) platform::fatal("the application context has no product name");
  options.data_directory = config + "/" + product;
  options.decorations = false;
}

}  // namespace larkspan
