/*
 * Creates the main window and saves its state after it is moved or resized. create_main_window
 * builds the options, opens the window and then links its events to a saver task through a shared
 * channel. on_window_event puts a signal into the channel; window_state_saver receives it, waits,
 * and queues the save on the main thread. Destroying the window closes the channel, which ends the
 * task.
 */
#include "windows.hpp"

#include <boost/asio/as_tuple.hpp>

#include "platform/plugins/decorations.hpp"
#include "platform/plugins/window_state.hpp"
#include "release_feed.hpp"

namespace larkspan {

platform::WindowOptions main_window_options(const platform::App& app) {
  platform::WindowOptions options;
  options.label = kMainWindowLabel;
  options.url = "/";
  // This has to run before the assignments below: it turns decorations off, and this window turns
  // them on again.
  apply_common_webview_settings(options, app);  // browser arguments, data folder, no decorations
  options.title = "Larkspan";
  options.maximized = true;
  options.visible = true;
  options.decorations = true;
  options.drag_drop_handler = false;
  options.zoom_hotkeys = false;
  const auto& updater = app.context().plugin_settings.value("updater", platform::Json::object());
  bool updater_enabled = updater.contains("endpoints") && !updater["endpoints"].empty();
  options.init_scripts = {main_window_init_script_for(updater_enabled)};
  if (auto feed = release_feed_origin()) options.init_scripts.push_back(release_feed_script(*feed));
  return options;
}

std::string main_window_init_script_for(bool updater_enabled) {
  std::string script(main_window_init_script);
  // Seven is the length of "= true;". Only the first match changes, and the script must contain
  // one, since replace throws when find returns npos.
  if (!updater_enabled) script.replace(script.find("= true;"), 7, "= false;");
  return script;
}

std::shared_ptr<WindowStateChannel> window_state_channel(const boost::asio::any_io_executor& executor) {
  // There is room for one waiting signal. Further sends fail and are dropped, so a burst of move
  // events does not cause one save per event.
  return std::make_shared<WindowStateChannel>(executor, 1);
}

void on_window_event(WindowStateChannel& sender, const std::string& label, const platform::WindowEvent& event) {
  if (event.label != label) return;
  switch (event.kind) {
    case platform::WindowEventKind::Resized:
    case platform::WindowEventKind::Moved:
      (void)sender.try_send(boost::system::error_code{});
      break;
    case platform::WindowEventKind::Destroyed:
      sender.close();
      break;
    default:
      break;
  }
}

platform::Task<void> window_state_saver(std::shared_ptr<WindowStateChannel> receiver, SaverHooks hooks) {
  for (;;) {
    auto [error] = co_await receiver->async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
    if (error) co_return;  // closed
    // A signal sent during this wait stays in the channel and starts another round, so the final
    // position is not missed.
    co_await hooks.sleep();
    (void)hooks.save();
  }
}

platform::Task<void> window_state_saver(platform::App& app, std::shared_ptr<WindowStateChannel> receiver) {
  platform::App* owner = &app;
  SaverHooks hooks{
      [] { return platform::sleep_for(kWindowStateDelay); },
      [owner]() -> platform::Result<void> {
        // The result only says that the save was queued, not that it succeeded. The application
        // must outlive both the task and the queued call, which hold a plain pointer to it.
        owner->post_to_main([owner] { save_window_state_on_main_thread(*owner); });
        return platform::ok();
      },
  };
  co_await window_state_saver(std::move(receiver), std::move(hooks));
}

void save_window_state_on_main_thread(platform::App& app) {
  (void)platform::window_state::save_window_state(app, kWindowStateFlags);
}

platform::Result<platform::Window> create_main_window(platform::App& app) {
  // A repeated call returns the existing window and adds no second event handler or saver task.
  if (auto existing = app.window(kMainWindowLabel)) return *existing;
  auto window = app.create_window(main_window_options(app));
  if (!window) return window;
  auto channel = window_state_channel(app.runtime().executor());
  app.on_window_event([channel](const platform::WindowEvent& event) {
    on_window_event(*channel, kMainWindowLabel, event);
  });
  app.spawn(window_state_saver(app, channel));
  // The page's title bar works with or without the overlay; the outcome does not matter.
  (void)platform::decorations::create_overlay_titlebar(*window);
  return window;
}

}  // namespace larkspan
