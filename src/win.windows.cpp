// The common web-view settings on Windows: WebView2 browser arguments and its data folder in the
// user's roaming application data.
#ifdef _WIN32
#include "windows.hpp"  // first: the run time's socket headers come before <windows.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace larkspan {

namespace {

// Loopback addresses never go through a proxy; the out-of-process UI, PDF UI and SmartScreen
// features of the browser are off.
constexpr const char* kBrowserArguments =
    "--proxy-bypass-list=<-loopback> --disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
static_assert(std::char_traits<char>::length(kBrowserArguments) == 94);

std::string roaming_app_data() {
  PWSTR wide = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &wide))) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
      out.resize(static_cast<std::size_t>(size));
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
      out.resize(static_cast<std::size_t>(size - 1));
    }
  }
  CoTaskMemFree(wide);
  return out;
}

}  // namespace

void apply_common_webview_settings(platform::WindowOptions& options, const platform::App& app) {
  options.browser_arguments = {kBrowserArguments};
  std::string config = roaming_app_data();
  if (config.empty()) platform::fatal("Failed to get config dir");
  const std::string& product = app.context().product_name;
  if (product.empty()) platform::fatal("the application context has no product name");
  options.data_directory = config + "\\" + product;
  options.decorations = false;
}

}  // namespace larkspan
#endif
