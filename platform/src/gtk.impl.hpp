#pragma once
// Private GTK state shared by the backend sources. Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "backend.hpp"
#include "gtk.glib.hpp"

namespace platform {

struct WindowImpl {
  App* app = nullptr;
  std::string label;
  GtkWidget* window = nullptr;  // owned by GTK; destroyed with the toplevel
  WebKitWebView* view = nullptr;
  // Replaced on every page load: answers and channel messages for an old page go nowhere.
  std::shared_ptr<const PageLink> link;
  std::shared_ptr<std::atomic<bool>> page_alive;
  std::uint64_t event_counter = 0;
  // Answers, channel messages and events for the current page, sent as one script per turn of
  // the main loop rather than one evaluation (and one message to the web process) each.
  std::string queued_scripts;
  bool flush_scheduled = false;

  void new_page();
  // Runs `script` in the page now, after whatever is queued.
  void eval(const std::string& script);
  // Queues `script` for the next flush; a script that throws does not stop the ones after it.
  void queue_script(const std::string& script);
  void flush_scripts();

 private:
  void send_script(const std::string& script) const;
};

struct AppBackendImpl {
  glib::Object<WebKitWebContext> web_context;
  std::map<std::string, std::unique_ptr<WindowImpl>, std::less<>> windows;
  bool toolkit_ready = false;
  bool loop_running = false;
  bool automation = false;
  std::string main_label;  // the first window: what an automation session drives

  WindowImpl* find(std::string_view label) {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
  }
};

// The app origin pages are served from.
inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";

bool is_app_url(const App& app, std::string_view uri);

// Web context set-up: scheme handler, data folders, automation.
Result<void> prepare_web_context(App& app, AppBackendImpl& impl, const WindowOptions& options);

}  // namespace platform
