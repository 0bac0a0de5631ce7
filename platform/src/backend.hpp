#pragma once
// The GTK side of App, private to the platform. Main thread only, except where noted.

#include <atomic>
#include <memory>
#include <string>

#include "platform/app.hpp"

namespace platform {

struct AppBackendImpl;

struct AppBackend {
  explicit AppBackend(App& app);
  ~AppBackend();

  Result<void> ensure_toolkit();
  void run_main_loop();
  void quit_main_loop();
  void close_all_windows();
  Result<Window> create_window(const WindowOptions& options);
  bool has_window(const std::string& label) const;
  std::vector<std::string> window_labels() const;
  // Empty label: every window.
  void deliver_event(const std::string& label, const std::string& event, const Json& payload);

  App& app;
  std::unique_ptr<AppBackendImpl> impl;
  // Set when the application starts running: from then on work for the main thread is always
  // queued to its loop. Before (tests that never run a loop), GLib may run it on the caller.
  std::atomic<bool> queue_to_loop{false};
};

}  // namespace platform
