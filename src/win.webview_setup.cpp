// Windows: the platform hands the shell's web-view plug-in the WebView2 controller and its
// environment as COM references; the shell has no settings to apply and releases both.
#ifdef _WIN32
#include <unknwn.h>

namespace larkspan {

void webview_callback(IUnknown* controller, IUnknown* environment) {
  if (controller) controller->Release();
  if (environment) environment->Release();
}

}  // namespace larkspan
#endif
