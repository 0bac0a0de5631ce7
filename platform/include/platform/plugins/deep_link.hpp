#pragma once
// Deep links (plug-in "deep-link"): registers the application's URL schemes with the desktop,
// answers the page's "get_current", and announces links of those schemes that reach the running
// application on "deep-link://new-url".
//
// Registration writes a desktop entry into the user's applications folder and makes it the
// default handler through xdg-mime when that program is installed. It runs on the run time, is
// idempotent, and a failure is one line on standard error.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_reader.hpp"
#include "platform/plugin.hpp"

namespace platform {

class App;

namespace deep_link {

inline constexpr const char* kNewUrlEvent = "deep-link://new-url";

// The schemes of the plug-in's settings: {"desktop": {"schemes": ["larkspan"]}}; also a bare
// list, or {"desktop": [...]}.
std::vector<std::string> configured_schemes(const Json& settings);

// Whether `text` is a URL of one of `schemes`; the scheme is compared case-insensitively.
bool has_scheme(std::string_view text, const std::vector<std::string>& schemes);

// The links of `schemes` among the arguments after the program path, in order and unchanged.
std::vector<std::string> links_in(const std::vector<std::string>& args, const std::vector<std::string>& schemes);

// The desktop entry that opens `executable` for links of `schemes`. Fails for an executable path
// with control characters, which would add lines of its own to the entry.
Result<std::string> desktop_entry(const std::string& name, const std::string& executable,
                                  const std::vector<std::string>& schemes);

// Runs a program (searched in PATH) with an argument list, never through a shell, and returns its
// standard output; nullopt when the program is not installed.
using RunProgram = std::function<Result<std::optional<std::string>>(const std::vector<std::string>& argv)>;
Result<std::optional<std::string>> run_program(const std::vector<std::string>& argv);

struct Registration {
  std::string applications_dir;  // $XDG_DATA_HOME/applications
  std::string file_name;         // "<identifier>-handler.desktop"
  std::string entry;             // desktop_entry(...)
  std::vector<std::string> schemes;
};

// Writes the entry when it differs from the one on disk and makes it the default handler of each
// scheme unless it is already.
Result<void> register_schemes(const Registration& registration, const RunProgram& run);

// The plug-in's state (managed by the plug-in; safe from any thread).
class State {
 public:
  explicit State(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}
  const std::vector<std::string>& schemes() const { return schemes_; }
  std::optional<std::vector<std::string>> current() const;
  void set_current(std::vector<std::string> links);

 private:
  std::vector<std::string> schemes_;
  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
};

// Picks the links of the registered schemes out of a launch's arguments (program path first);
// when there are any, they become the current links and are announced on "deep-link://new-url".
// Does nothing when the plug-in is not registered.
void handle_cli_arguments(App& app, const std::vector<std::string>& args);

}  // namespace deep_link

Plugin deep_link_plugin();

}  // namespace platform
