#pragma once
// The agent server program shipped beside the application: its command with the environment of
// every run, the start of the server, the echo and bounded log of its output, the record of the
// started server, and its kill.
//
// Threads: LogState and ServerState are safe from any thread; forward_sidecar_output runs as a
// task on the run time; kill_sidecar runs on the main thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "platform/plugins/shell.hpp"
#include "server_state.hpp"
#include "server_state.hpp"

namespace larkspan {

inline constexpr const char* kSidecarName = "larkspan-cli";

// The server's output, "[STDOUT] " or "[STDERR] " and one line, oldest first; at most 200.
class LogState {
 public:
  static constexpr std::size_t kCapacity = 200;
  void append(std::string entry);
  std::vector<std::string> entries() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> entries_;
};

// The started server's process handle, once its supervisor has stored it, and the shared
// receiver of the start-up answer.
class ServerState {
 public:
  ServerState() = default;
  explicit ServerState(ServerReadyChannel::SharedReceiver status) : status(std::move(status)) {}

  // Stores the handle; one stored before is released without being killed.
  void set_child(platform::CommandChild child);
  // Takes the handle out, leaving none.
  std::optional<platform::CommandChild> take_child();

 private:
  std::mutex child_mutex_;
  std::optional<platform::CommandChild> child_;

 public:
  // Without a start-up task (tests), the answer reads as "closed".
  ServerReadyChannel::SharedReceiver status = ServerReadyChannel::create().second;
};

// Where the server's output is echoed: the shell's own standard output and error by default.
struct OutputEcho {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
  std::function<void()> flush;  // called whenever no more output is waiting
  static OutputEcho process();
};

// A command for the agent program with `args` split at runs of white space, and the environment
// of every run: FERNCAST_EXPERIMENTAL_ICON_DISCOVERY, FERNCAST_EXPERIMENTAL_FILEWATCHER,
// FERNCAST_CLIENT and XDG_STATE_HOME (the application's local data folder). Not started.
platform::Result<platform::Command> sidecar_command(const platform::App& app, std::string_view args);
// The same with the arguments as a list, and the pieces given.
platform::Command sidecar_command_for(platform::Command program, std::vector<std::string> args,
                                      const std::string& local_data_dir);
std::vector<std::string> split_whitespace(std::string_view text);

// Starts the server ("serve --hostname <host> --port <port>") with the credential variables, in
// a process group of its own, and forwards its output into the managed LogState. An error is
// the fixed text of a failed start, with its cause.
platform::Result<platform::CommandChild> spawn_sidecar(platform::App& app, const std::string& host,
                                                       std::uint16_t port, const std::string& password);

// Echoes each output line (invalid UTF-8 replaced by U+FFFD, no line end added) and keeps it in
// the log, until the program's event stream ends.
platform::Task<void> forward_sidecar_output(platform::CommandEvents events, LogState& log,
                                            OutputEcho echo = OutputEcho::process());

// Kills the started server, once: prints "Killed server", or "Server state missing" when no
// server was started (or it was killed already), or "Server not running" before the server
// state exists.
void kill_sidecar(const platform::App& app);

}  // namespace larkspan
