// The "window-state" plug-in: restores placements when windows are created, saves them on request,
// when a window is asked to close and when the application exits.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <atomic>
#include <memory>

#include "platform/app.hpp"
#include "platform/plugins/window_state.hpp"

namespace platform::scripts {
extern const std::string_view window_state;
}

namespace platform {

namespace window_state {

namespace {

struct Facility {
  std::shared_ptr<Store> store;
  Options options;
  std::atomic<bool> write_queued{false};
};

// On X11 without a window manager nothing can maximise a window, yet the toolkit reports the
// state it asked for; the size and position seen are then the window's real placement.
bool maximizing_possible() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display))
    return gdk_x11_screen_supports_net_wm_hint(gdk_display_get_default_screen(display),
                                               gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
#endif
  return true;
}

Result<Observed> observe(const Window& window) {
  auto size = window.outer_size();
  auto position = window.outer_position();
  auto maximized = window.is_maximized();
  auto fullscreen = window.is_fullscreen();
  auto minimized = window.is_minimized();
  if (!size || !position || !maximized || !fullscreen || !minimized) return fail("window " + window.label() + " not found");
  bool managed = maximizing_possible();
  return Observed{size->width, size->height, position->x, position->y, *maximized && managed, *fullscreen && managed,
                  *minimized && managed};
}

// True when the rectangle overlaps a connected monitor, or when monitors cannot be asked: a
// placement saved on a screen that is gone would otherwise open the window out of sight.
bool on_some_monitor(int x, int y, int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return true;
  int count = gdk_display_get_n_monitors(display);
  if (count <= 0) return true;
  GdkRectangle window{x, y, std::max(width, 1), std::max(height, 1)};
  for (int i = 0; i < count; ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    if (gdk_rectangle_intersect(&window, &area, nullptr)) return true;
  }
  return false;
}

void observe_window(App& app, Facility& facility, const std::string& label, std::uint32_t flags) {
  auto window = app.window(label);
  if (!window) return;
  if (auto now = observe(*window)) facility.store->observe(label, *now, flags);
}

// Coalesces bursts of saves into one write of the newest placements, off the main thread.
void write_soon(App& app, const std::shared_ptr<Facility>& facility) {
  if (facility->write_queued.exchange(true)) return;
  app.runtime().post([facility] {
    facility->write_queued.store(false);
    (void)facility->store->write();
  });
}

}  // namespace

Result<void> save_window_state(App& app, std::uint32_t flags) {
  auto* slot = app.try_state<std::shared_ptr<Facility>>();
  if (!slot) return fail("the window-state plug-in is not registered");
  auto facility = *slot;
  for (const auto& label : app.window_labels()) observe_window(app, *facility, label, flags);
  write_soon(app, facility);
  return ok();
}

Result<void> restore_state(App& app, const std::string& label, std::uint32_t flags) {
  auto* slot = app.try_state<std::shared_ptr<Facility>>();
  if (!slot) return fail("the window-state plug-in is not registered");
  auto window = app.window(label);
  if (!window) return fail("window " + label + " not found");
  auto saved = (*slot)->store->get(label);
  if (!saved) return ok();
  const Placement& p = *saved;
  if ((flags & kSize) && p.width) (void)window->set_size({*p.width, *p.height});
  if ((flags & kPosition) && p.x) {
    int width = p.width.value_or(1), height = p.height.value_or(1);
    if (on_some_monitor(*p.x, *p.y, width, height)) (void)window->set_position({*p.x, *p.y});
  }
  if ((flags & kMaximized) && p.maximized) (void)(*p.maximized ? window->maximize() : window->unmaximize());
  if ((flags & kFullscreen) && p.fullscreen && *p.fullscreen) (void)window->set_fullscreen(true);
  return ok();
}

}  // namespace window_state

Plugin window_state_plugin(window_state::Options options) {
  using namespace window_state;
  auto facility = std::make_shared<Facility>();
  facility->options = std::move(options);

  Plugin plugin;
  plugin.name = "window-state";
  plugin.page_script = std::string(scripts::window_state);
  plugin.on_init = [facility](App& app, const Json&) -> Result<void> {
    facility->store = std::make_shared<Store>(app.paths().config_dir + "/" + kFileName, facility->options.denylist);
    facility->store->load();
    app.manage(std::make_shared<std::shared_ptr<Facility>>(facility));
    App* owner = &app;
    app.on_window_event([owner, facility](const WindowEvent& event) {
      // The window is still whole when its closing is asked for; after that it is gone.
      if (event.kind == WindowEventKind::CloseRequested)
        observe_window(*owner, *facility, event.label, facility->options.flags);
    });
    return ok();
  };
  plugin.on_window_created = [facility](App& app, Window& window) {
    if (facility->store && !facility->store->denies(window.label()))
      (void)restore_state(app, window.label(), facility->options.flags);
  };
  plugin.on_exit = [facility](App& app) {
    if (!facility->store) return;
    for (const auto& label : app.window_labels()) observe_window(app, *facility, label, facility->options.flags);
    (void)facility->store->write();
  };

  plugin.commands["filename"] = immediate([](const Invocation&) -> Result<Json> { return Json(kFileName); });
  plugin.commands["save_window_state"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto flags = inv.arg<std::uint32_t>("flags");
    if (!flags) return std::move(flags).take_error();
    if (auto r = save_window_state(inv.app(), *flags); !r) return std::move(r).take_error();
    return Json(nullptr);
  });
  plugin.commands["restore_state"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto label = inv.arg<std::string>("label");
    if (!label) return std::move(label).take_error();
    auto flags = inv.arg<std::uint32_t>("flags");
    if (!flags) return std::move(flags).take_error();
    if (auto r = restore_state(inv.app(), *label, *flags); !r) return std::move(r).take_error();
    return Json(nullptr);
  });
  return plugin;
}

}  // namespace platform
