#pragma once
// Window placement persistence (plug-in "window-state"): size, position, maximised and
// full-screen of every window, kept in ".window-state.json" in the application's per-user
// configuration folder. The saved placement is applied when a window is created; saves happen on
// request and when the application exits.
//
// The store is safe from any thread; the functions that read or change windows are main-thread
// only.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/json_reader.hpp"
#include "platform/plugin.hpp"

namespace platform {

class App;
class Window;

namespace window_state {

// Which parts of a placement a save or restore touches.
enum StateFlags : std::uint32_t {
  kSize = 1,
  kPosition = 2,
  kMaximized = 4,
  kVisible = 8,       // not kept by this facility
  kDecorations = 16,  // not kept by this facility
  kFullscreen = 32,
  kAll = 63,
};

inline constexpr const char* kFileName = ".window-state.json";

// What is known of one window. Fields stay empty until a save with their flag has seen them.
struct Placement {
  std::optional<int> width, height;
  std::optional<int> x, y;
  std::optional<bool> maximized;
  std::optional<bool> fullscreen;
  bool operator==(const Placement&) const = default;
};

// The window as it is now, read on the main thread.
struct Observed {
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool minimized = false;
};

// Folds an observation into a placement under `flags`. Size and position of a maximised,
// full-screen or minimised window are not its own placement, so they keep the last normal values
// (or take these when nothing was known yet).
Placement merge(Placement known, const Observed& now, std::uint32_t flags);

// The file's text and back: {"<label>": {"width":..,"height":..,"x":..,"y":..,"maximized":..,
// "fullscreen":..}}. Reading fails only when the text is not a JSON object of objects; fields of
// the wrong type or outside sane bounds are dropped one by one.
std::string serialize(const std::map<std::string, Placement>& placements);
Result<std::map<std::string, Placement>> parse(std::string_view text);

// Replaces `path` with `text` through a temporary file in the same folder and a rename, so that a
// crash never leaves a partly written file behind. The file is private to the user (0600).
Result<void> write_atomically(const std::string& path, const std::string& text);

// The placements of one application and their file.
class Store {
 public:
  explicit Store(std::string path, std::set<std::string> denied = {});

  // Reads the file. A missing file is an empty store; an unreadable one is renamed aside (never
  // deleted), reported in one line on standard error and ignored.
  void load();
  Result<void> write() const;

  const std::string& path() const { return path_; }
  bool denies(const std::string& label) const { return denied_.count(label) > 0; }
  std::optional<Placement> get(const std::string& label) const;
  void observe(const std::string& label, const Observed& now, std::uint32_t flags);

 private:
  std::string path_;
  std::set<std::string> denied_;
  mutable std::mutex mutex_;
  mutable std::mutex file_mutex_;
  std::map<std::string, Placement> placements_;
};

struct Options {
  std::uint32_t flags = kAll;  // what the facility saves on its own (window close, exit)
  std::set<std::string> denylist;
};

// Saves the state of every window under `flags` (main thread).
Result<void> save_window_state(App& app, std::uint32_t flags);
// Applies the saved placement of the window `label` under `flags` (main thread).
Result<void> restore_state(App& app, const std::string& label, std::uint32_t flags);

}  // namespace window_state

Plugin window_state_plugin(window_state::Options options);

}  // namespace platform
