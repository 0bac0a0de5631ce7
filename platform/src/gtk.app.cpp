#include <iostream>

#include "gtk.impl.hpp"

namespace platform {

void glib::invoke_on_main(std::function<void()> fn) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void App::post_to_main(std::function<void()> fn) const {
  if (!backend_->queue_to_loop.load()) return glib::invoke_on_main(std::move(fn));
  // Always through the loop, never on the calling thread: before the loop starts and after it
  // ends, GLib would otherwise let a worker run GTK code right where it stands.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

AppBackend::AppBackend(App& app) : app(app), impl(std::make_unique<AppBackendImpl>()) {
  // WebDriver control is for the end-to-end tests: it needs the flag the driver passes and an
  // explicit opt-in in the environment, so a plain launch never exposes the page to a driver.
  const char* opt_in = g_getenv("LARKSPAN_ALLOW_AUTOMATION");
  for (const auto& arg : app.args())
    if (arg == "--automation" && opt_in && std::string_view(opt_in) == "1") impl->automation = true;
  // WebKit opens a remote inspector on a TCP port named by these variables when the first web
  // context is made; any local user could then script the page and call native commands. Only a
  // driven launch keeps them (the driver connects that way); inherited ones are dropped here,
  // before any web context exists.
  if (!impl->automation) {
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
}

AppBackend::~AppBackend() = default;

Result<void> AppBackend::ensure_toolkit() {
  if (impl->toolkit_ready) return ok();
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");
  impl->toolkit_ready = true;
  return ok();
}

void AppBackend::run_main_loop() {
  impl->loop_running = true;
  gtk_main();
  impl->loop_running = false;
}

void AppBackend::quit_main_loop() {
  if (impl->loop_running) gtk_main_quit();
}

void AppBackend::close_all_windows() {
  // Destroying a toplevel fires "destroy", which erases it from the map.
  std::vector<GtkWidget*> toplevels;
  for (auto& [label, window] : impl->windows) toplevels.push_back(window->window);
  for (GtkWidget* widget : toplevels) gtk_widget_destroy(widget);
  impl->windows.clear();
}

bool AppBackend::has_window(const std::string& label) const { return impl->find(label) != nullptr; }

std::vector<std::string> AppBackend::window_labels() const {
  std::vector<std::string> labels;
  for (auto& [label, window] : impl->windows) labels.push_back(label);
  return labels;
}

void AppBackend::deliver_event(const std::string& label, const std::string& event, const Json& payload) {
  for (auto& [window_label, window] : impl->windows) {
    if (!label.empty() && label != window_label) continue;
    std::string script = "window.__PLATFORM_IPC__&&window.__PLATFORM_IPC__.event(" +
                         Json(event).dump(-1, ' ', false, Json::error_handler_t::replace) + "," +
                         payload.dump(-1, ' ', false, Json::error_handler_t::replace) + "," +
                         std::to_string(++window->event_counter) + ")";
    window->queue_script(script);
  }
}

Result<Window> App::create_window(const WindowOptions& options) { return backend_->create_window(options); }

std::optional<Window> App::window(const std::string& label) {
  if (!backend_->has_window(label)) return std::nullopt;
  return Window(*this, label);
}

std::vector<std::string> App::window_labels() const { return backend_->window_labels(); }

}  // namespace platform
