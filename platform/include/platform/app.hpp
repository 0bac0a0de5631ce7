#pragma once
// The application: managed state, plug-ins, commands, events and windows.
//
// Thread rule: GTK runs only on the main thread. Methods marked "any thread" may be called from
// run-time workers; everything else is main-thread only. Tasks hand work to the main thread with
// post_to_main() or `co_await app.on_main(fn)`.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <boost/asio/async_result.hpp>

#include "platform/context.hpp"
#include "platform/invoke.hpp"
#include "platform/plugin.hpp"
#include "platform/runtime.hpp"
#include "platform/window.hpp"

namespace platform {

enum class RunEvent { Ready, ExitRequested, Exit };

class Builder;
struct AppBackend;  // the GTK side, private

class App {
 public:
  using ListenerId = std::uint64_t;
  using EventHandler = std::function<void(const Json& payload)>;
  using InvokeHandler = std::function<bool(Invocation&)>;

  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- managed state (any thread) ---
  // Registers a value by its type; false when that type is managed already (the first stays).
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(state_mutex_);
    return states_.try_emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }
  // The managed value of type T. A type that was never managed is a fatal error.
  template <class T>
  T& state() const {
    if (T* found = try_state<T>()) return *found;
    fatal(std::string("state not managed for the type ") + typeid(T).name() +
          "; register it with manage() before use");
  }
  template <class T>
  T* try_state() const {
    std::lock_guard lock(state_mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // --- identity and folders (any thread) ---
  const Context& context() const { return context_; }
  const AppPaths& paths() const { return paths_; }
  const std::vector<std::string>& args() const { return args_; }
  const std::string& executable_path() const { return executable_; }

  // --- run time (any thread) ---
  Runtime& runtime() { return *runtime_; }
  void spawn(Task<void> task) { runtime_->spawn(std::move(task)); }
  void post_to_main(std::function<void()> fn) const;

  // Runs `fn` on the main thread and resumes the task with its result.
  template <class F>
  auto on_main(F fn) -> Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    // Named locals, not temporaries inside co_await: GCC 12 destroys those incorrectly.
    auto work = std::make_shared<F>(std::move(fn));
    if constexpr (std::is_void_v<R>) {
      auto initiation = [this, work](auto handler) {
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        post_to_main([work, shared] {
          (*work)();
          auto ex = boost::asio::get_associated_executor(*shared);
          boost::asio::post(ex, [shared] { std::move(*shared)(); });
        });
      };
      co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(std::move(initiation),
                                                                                         boost::asio::use_awaitable);
    } else {
      auto initiation = [this, work](auto handler) {
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        post_to_main([work, shared] {
          auto result = std::make_shared<R>((*work)());
          auto ex = boost::asio::get_associated_executor(*shared);
          boost::asio::post(ex, [shared, result] { std::move(*shared)(std::move(*result)); });
        });
      };
      co_return co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(R)>(
          std::move(initiation), boost::asio::use_awaitable);
    }
  }

  // --- events (any thread) ---
  // Native listeners run on the main thread; pages receive the event through their page API.
  ListenerId listen(const std::string& event, EventHandler handler);
  ListenerId once(const std::string& event, EventHandler handler);
  void unlisten(ListenerId id);
  void emit(const std::string& event, const Json& payload);
  void emit_to(const std::string& window_label, const std::string& event, const Json& payload);

  // --- windows (main thread) ---
  Result<Window> create_window(const WindowOptions& options);
  std::optional<Window> window(const std::string& label);
  std::vector<std::string> window_labels() const;
  void on_window_event(std::function<void(const WindowEvent&)> handler);

  // --- life (main thread unless noted) ---
  void exit(int code);             // any thread
  void restart();                  // any thread: orderly exit, then the same binary again
  // Links a page tried to navigate to outside the application; the opener plug-in opens them.
  void set_external_link_handler(std::function<void(const std::string& url)> handler);

  // Initialises the plug-ins in registration order, runs the set-up hook, then the main loop
  // until the application exits; `on_event` sees Ready and Exit. Returns the exit code. After a
  // requested restart the caller re-executes the program (see restart_requested()).
  int run(std::function<void(App&, RunEvent)> on_event);

  // --- commands ---
  // Routes one page invocation: "plugin:<name>|<command>" through the permission tables to the
  // plug-in, anything else to the application's handler; unknown names are rejected.
  void dispatch(Invocation invocation);

  // Page API token of this launch (the init script holds it; messages without it are dropped).
  const std::string& ipc_token() const { return ipc_token_; }

  AppBackend& backend() { return *backend_; }

 private:
  friend class Builder;
  App(Context context, std::vector<std::string> args);
  void fire_window_event(const WindowEvent& event);
  friend struct AppBackend;

  Context context_;
  AppPaths paths_;
  std::vector<std::string> args_;
  std::string executable_;
  std::string ipc_token_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<AppBackend> backend_;

  mutable std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;

  std::vector<Plugin> plugins_;
  InvokeHandler invoke_handler_;

  struct Listener {
    std::string event;
    EventHandler handler;
    bool once = false;
  };
  mutable std::mutex listeners_mutex_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId next_listener_ = 1;

  std::vector<std::function<void(const WindowEvent&)>> window_event_handlers_;
  std::function<void(const std::string&)> external_link_handler_;
  std::function<Result<void>(App&)> setup_;
  int exit_code_ = 0;
  bool restart_requested_ = false;
  bool exiting_ = false;
  std::function<void(App&, RunEvent)> run_callback_;

 public:
  // Used by the backend.
  const std::vector<Plugin>& plugins() const { return plugins_; }
  void handle_external_link(const std::string& url);
  int exit_code() const { return exit_code_; }
  bool restart_requested() const { return restart_requested_; }
  void fire_window_event_from_backend(const WindowEvent& event) { fire_window_event(event); }
};

class Builder {
 public:
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(App::InvokeHandler handler);
  Builder& setup(std::function<Result<void>(App&)> hook);
  // Creates the application: runs no hook yet.
  Result<std::unique_ptr<App>> build(Context context, std::vector<std::string> args);

 private:
  std::vector<Plugin> plugins_;
  App::InvokeHandler invoke_handler_;
  std::function<Result<void>(App&)> setup_;
};

}  // namespace platform
