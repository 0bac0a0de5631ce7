#pragma once
// Plug-ins: a name, an optional page script, page commands, and hooks into the application's
// life. Hooks run on the main thread.

#include <functional>
#include <map>
#include <string>

#include "platform/invoke.hpp"
#include "platform/runtime.hpp"

namespace platform {

class App;
class Window;

using CommandFn = std::function<void(Invocation)>;

// A command answered on the main thread inside the dispatcher.
CommandFn immediate(std::function<Result<Json>(const Invocation&)> fn);
// A command run as a task on the run time's workers.
CommandFn asynchronous(std::function<Task<Result<Json>>(Invocation)> fn);

struct Plugin {
  std::string name;
  std::string page_script;                     // runs after the core page API, main frame only
  std::map<std::string, CommandFn> commands;   // called as "plugin:<name>|<command>"
  std::function<Result<void>(App&, const Json& settings)> on_init;
  std::function<void(App&, Window&)> on_window_created;
  std::function<void(App&)> on_exit;
};

}  // namespace platform
