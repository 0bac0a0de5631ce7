/*
 * Assembles an application from its context and plug-ins, runs it through start-up, main loop and
 * teardown, and routes page commands and events. Builder::build fills the plug-in list, which run
 * initialises in order and dispatch searches by name. Event delivery, exit and restart requests
 * are posted to the main thread, while the listener table has its own mutex. A restart is only a
 * flag until run has torn everything down, and then the process image is replaced.
 */
#include "platform/app.hpp"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <thread>

#include "backend.hpp"
#include "platform/core_plugins.hpp"
#include "platform/plugins/core_modules.hpp"

namespace platform {

namespace {

// 24 random bytes become 48 hex digits, and the 49th character is the terminator sodium_bin2hex
// writes. libsodium must be initialised first, which Builder::build does before it constructs the
// App.
std::string random_token() {
  unsigned char bytes[24];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

std::string current_executable() {
  char buffer[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length. A failure gives
  // an empty path.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Replaces this process with the same program and arguments; returns only when that failed.
void relaunch(const std::string& executable, const std::vector<std::string>& args) {
  // A successful exec discards this process's memory, including output still buffered in the
  // streams.
  std::cout.flush();
  std::cerr.flush();
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(executable.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  std::cerr << "could not restart " << executable << ": " << std::strerror(errno) << std::endl;
}

}  // namespace

// Members initialise in declaration order, so context_ must be declared before paths_, which reads
// it. The executable path is taken now because Linux marks it as deleted once the file on disk is
// replaced. Workers are clamped to 4 to 8: 2 cores give 4, 6 give 6, 32 give 8, and an unknown
// count of 0 gives 4.
App::App(Context context, std::vector<std::string> args)
    : context_(std::move(context)),
      paths_(resolve_app_paths(context_.identifier)),
      args_(std::move(args)),
      executable_(current_executable()),
      ipc_token_(random_token()),
      runtime_(std::make_unique<Runtime>(std::max(4u, std::min(8u, std::thread::hardware_concurrency())))),
      backend_(std::make_unique<AppBackend>(*this)) {}

App::~App() {
  // Workers stop before the backend goes, so no task can still be using it. After a completed run
  // this is the second shutdown call.
  runtime_->shutdown();
  backend_.reset();
}

App::ListenerId App::listen(const std::string& event, EventHandler handler) {
  std::lock_guard lock(listeners_mutex_);
  ListenerId id = next_listener_++;
  listeners_.emplace(id, Listener{event, std::move(handler), false});
  return id;
}

App::ListenerId App::once(const std::string& event, EventHandler handler) {
  std::lock_guard lock(listeners_mutex_);
  ListenerId id = next_listener_++;
  listeners_.emplace(id, Listener{event, std::move(handler), true});
  return id;
}

void App::unlisten(ListenerId id) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.erase(id);
}

void App::emit(const std::string& event, const Json& payload) {
  post_to_main([this, event, payload] {
    // Handlers are copied under the lock and called after its release, so one may call listen or
    // unlisten without deadlock. A handler removed by another during this round still runs from
    // the copy.
    std::vector<EventHandler> handlers;
    {
      std::lock_guard lock(listeners_mutex_);
      for (auto it = listeners_.begin(); it != listeners_.end();) {
        if (it->second.event == event) {
          handlers.push_back(it->second.handler);
          if (it->second.once) {
            // Erased before it is called, so an event emitted from inside the handler cannot
            // trigger it again.
            it = listeners_.erase(it);
            continue;
          }
        }
        ++it;
      }
    }
    for (auto& handler : handlers) handler(payload);
    backend_->deliver_event({}, event, payload);
  });
}

void App::emit_to(const std::string& window_label, const std::string& event, const Json& payload) {
  post_to_main([this, window_label, event, payload] { backend_->deliver_event(window_label, event, payload); });
}

void App::on_window_event(std::function<void(const WindowEvent&)> handler) {
  // No lock guards this list, and adding to it while fire_window_event iterates would invalidate
  // that loop.
  window_event_handlers_.push_back(std::move(handler));
}

void App::fire_window_event(const WindowEvent& event) {
  for (auto& handler : window_event_handlers_) handler(event);
}

void App::set_external_link_handler(std::function<void(const std::string&)> handler) {
  external_link_handler_ = std::move(handler);
}

void App::handle_external_link(const std::string& url) {
  if (external_link_handler_) external_link_handler_(url);
}

// Splits "plugin:store|get" at the bar: the prefix is 7 characters and the bar is at 12, giving
// plug-in "store" and command "get". Permission is checked before the lookup, so a forbidden
// command gets the same answer whether or not it exists. Names without the prefix go to the invoke
// handler, whose false return means the invocation is still unanswered and is rejected here.
void App::dispatch(Invocation invocation) {
  const std::string name = invocation.command();
  static constexpr std::string_view prefix = "plugin:";
  if (name.rfind(prefix, 0) == 0) {
    auto bar = name.find('|', prefix.size());
    if (bar == std::string::npos) {
      invocation.reject("command " + name + " not found");
      return;
    }
    std::string plugin = name.substr(prefix.size(), bar - prefix.size());
    std::string command = name.substr(bar + 1);
    if (!context_.permissions.allows(plugin, command)) {
      invocation.reject(not_allowed_message(name));
      return;
    }
    for (const auto& registered : plugins_) {
      if (registered.name != plugin) continue;
      auto it = registered.commands.find(command);
      // The first plug-in with the name decides; a later one with the same name is not searched.
      if (it == registered.commands.end()) break;
      it->second(std::move(invocation));
      return;
    }
    invocation.reject("command " + name + " not found");
    return;
  }
  if (invoke_handler_ && invoke_handler_(invocation)) return;
  invocation.reject("command " + name + " not found");
}

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(App::InvokeHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(std::function<Result<void>(App&)> hook) {
  setup_ = std::move(hook);
  return *this;
}

// Moves the plug-ins and hooks out of the builder, so a builder serves for one build.
Result<std::unique_ptr<App>> Builder::build(Context context, std::vector<std::string> args) {
  // sodium_init returns 1 when already initialised, so only a negative result is a failure.
  if (sodium_init() < 0) return fail("the random number source could not be initialised");
  if (context.identifier.empty()) return fail("the application context has no identifier");
  std::unique_ptr<App> app(new App(std::move(context), std::move(args)));
  app->plugins_.push_back(core_event_plugin());
  app->plugins_.push_back(core_app_plugin());
  // Read from the app, because the context argument has been moved from by now.
  const auto& allowed = app->context_.permissions.allowed;
  auto allowed_of = [&allowed](const std::string& name) {
    auto it = allowed.find(name);
    return it == allowed.end() ? std::set<std::string>{} : it->second;
  };
  Plugin window = core_window_plugin(), webview = core_webview_plugin();
  answer_missing_as_unsupported(window, allowed_of("window"));
  answer_missing_as_unsupported(webview, allowed_of("webview"));
  app->plugins_.push_back(std::move(window));
  app->plugins_.push_back(std::move(webview));
  for (const char* name : {"path", "image", "menu", "tray", "resources"})
    app->plugins_.push_back(unsupported_plugin(name, allowed_of(name)));
  // Added after the built-in ones, so dispatch finds a built-in plug-in first when names clash.
  for (auto& plugin : plugins_) app->plugins_.push_back(std::move(plugin));
  app->invoke_handler_ = std::move(invoke_handler_);
  app->setup_ = std::move(setup_);
  return app;
}

int App::run(std::function<void(App&, RunEvent)> on_event) {
  run_callback_ = std::move(on_event);
  backend_->queue_to_loop = true;
  for (auto& plugin : plugins_) {
    if (!plugin.on_init) continue;
    const Json& settings = context_.plugin_settings.contains(plugin.name)
                               ? context_.plugin_settings[plugin.name]
                               : Json::object();
    // A failure here or in the set-up hook returns 1 before Ready is reported and the main loop
    // starts; the exit hooks are not called.
    if (auto r = plugin.on_init(*this, settings); !r) {
      std::cerr << "plug-in " << plugin.name << " failed to start: " << r.error() << std::endl;
      return 1;
    }
  }
  if (setup_) {
    if (auto r = setup_(*this); !r) {
      std::cerr << "application set-up failed: " << r.error() << std::endl;
      return 1;
    }
  }
  if (run_callback_) run_callback_(*this, RunEvent::Ready);
  backend_->run_main_loop();
  if (run_callback_) run_callback_(*this, RunEvent::Exit);
  // Exit hooks run while the windows still exist, so a plug-in can read their final state, such as
  // their placement.
  for (auto& plugin : plugins_)
    if (plugin.on_exit) plugin.on_exit(*this);
  backend_->close_all_windows();
  runtime_->shutdown();
  // Comes last because a successful relaunch never returns and runs no destructors. If it fails,
  // the exit code is returned as usual.
  if (restart_requested_) relaunch(executable_, args_);
  return exit_code_;
}

void App::exit(int code) {
  post_to_main([this, code] {
    // The first request wins: exit(3) followed by exit(0) ends with 3.
    if (exiting_) return;
    exiting_ = true;
    exit_code_ = code;
    backend_->quit_main_loop();
  });
}

void App::restart() {
  // Posted ahead of the closure that quits the loop, since run reads the flag after the loop ends.
  post_to_main([this] { restart_requested_ = true; });
  exit(0);
}

}  // namespace platform
