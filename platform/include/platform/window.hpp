#pragma once
// Windows and their web views. A Window is a handle by label; every method must be called on the
// main thread, and acts on nothing (answering a failure) once the window has gone.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace platform {

class App;

struct WindowOptions {
  std::string label;
  std::string url = "index.html";  // relative: served from the packed front end
  std::string title = "Larkspan";
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool visible = true;
  bool resizable = true;
  bool decorations = true;
  bool maximized = false;
  bool focused = true;
  bool drag_drop_handler = true;  // false: dropped files reach the page as plain drag events
  bool zoom_hotkeys = true;       // false: the page handles zoom keys itself
  std::vector<std::string> init_scripts;          // main frame, document start, after the API
  std::optional<std::string> data_directory;      // web view data (cookies, storage, cache)
  std::vector<std::string> browser_arguments;     // WebView2 only; ignored elsewhere
};

struct Size {
  int width = 0;
  int height = 0;
};
struct Position {
  int x = 0;
  int y = 0;
};

class Window {
 public:
  Window(App& app, std::string label) : app_(&app), label_(std::move(label)) {}
  const std::string& label() const { return label_; }
  App& app() const { return *app_; }

  bool exists() const;
  Result<void> show();
  Result<void> hide();
  Result<void> set_focus();
  Result<void> unminimize();
  Result<void> minimize();
  Result<void> maximize();
  Result<void> unmaximize();
  Result<void> toggle_maximize();
  Result<void> close();
  Result<void> set_title(const std::string& title);
  Result<void> set_fullscreen(bool on);
  Result<void> set_size(Size size);
  Result<void> set_position(Position position);
  Result<void> start_dragging();
  Result<void> set_zoom(double factor);
  Result<void> set_theme(std::optional<std::string> theme);  // "light", "dark", or the system's
  Result<void> eval(const std::string& script);
  Result<void> reload();

  Result<bool> is_focused() const;
  Result<bool> is_visible() const;
  Result<bool> is_minimized() const;
  Result<bool> is_maximized() const;
  Result<bool> is_fullscreen() const;
  Result<std::string> title() const;
  Result<Size> inner_size() const;
  Result<Size> outer_size() const;
  Result<Position> outer_position() const;
  Result<double> scale_factor() const;
  Result<std::string> theme() const;
  Result<std::string> url() const;

 private:
  App* app_;
  std::string label_;
};

// Window-level events delivered to plug-ins and to the application (main thread).
// PageLoaded: a new page was committed in the window's web view (the old page is gone).
enum class WindowEventKind { Resized, Moved, Focused, CloseRequested, Destroyed, ThemeChanged, ScaleChanged, PageLoaded };

struct WindowEvent {
  std::string label;
  WindowEventKind kind;
  bool focused = false;  // for Focused: gained (true) or lost (false)
};

}  // namespace platform
