#pragma once
// The main window: its settings, its initialisation script, and the saver that writes its
// placement shortly after it moves or is resized.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include <boost/asio/experimental/concurrent_channel.hpp>

#include "platform/app.hpp"

namespace larkspan {

inline constexpr const char* kMainWindowLabel = "main";
// Size, position, maximised and full-screen.
inline constexpr std::uint32_t kWindowStateFlags = 39;
inline constexpr auto kWindowStateDelay = std::chrono::milliseconds(200);

// Publishes the window global __FERNCAST__ (kept when it exists) with updaterEnabled. ("?\?=" is
// "??=" written so that no compiler reads a trigraph.)
inline constexpr std::string_view main_window_init_script =
    "\n            window.__FERNCAST__ ?\?= {};\n            window.__FERNCAST__.updaterEnabled = true;\n          ";

// The script above for this build: "true" only when an update endpoint is configured.
std::string main_window_init_script_for(bool updater_enabled);

// Creates the main window, or returns the existing one and does nothing else.
platform::Result<platform::Window> create_main_window(platform::App& app);

// The web-view settings every window of the application gets: on Windows the WebView2 browser
// arguments and data folder, here the web view's data folder. Fatal when the per-user
// configuration folder or the product name is unknown.
void apply_common_webview_settings(platform::WindowOptions& options, const platform::App& app);

// The main window's settings in order, before the common and platform settings are applied.
platform::WindowOptions main_window_options(const platform::App& app);

// A queue of capacity 1 of empty signals from the window's event handler to its saver.
using WindowStateChannel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code)>;
std::shared_ptr<WindowStateChannel> window_state_channel(const boost::asio::any_io_executor& executor);

// Move and resize events of `label` put one signal into the queue without waiting; when it is
// full or closed the signal is dropped. The window's destruction closes the queue, which ends
// its saver. Other events are ignored.
void on_window_event(WindowStateChannel& sender, const std::string& label, const platform::WindowEvent& event);

// What the saver does between signals; injected by tests.
struct SaverHooks {
  std::function<platform::Task<void>()> sleep;    // the debounce delay
  std::function<platform::Result<void>()> save;   // hands the save to the main thread
};

// Waits for a signal, sleeps, hands the save over (failures dropped), and again, until the queue
// is closed.
platform::Task<void> window_state_saver(std::shared_ptr<WindowStateChannel> receiver, SaverHooks hooks);
platform::Task<void> window_state_saver(platform::App& app, std::shared_ptr<WindowStateChannel> receiver);

// Saves the state of every window with flags 39 (main thread); errors are dropped.
void save_window_state_on_main_thread(platform::App& app);

}  // namespace larkspan
