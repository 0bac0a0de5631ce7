#pragma once
// Command execution: starts a program (by path, or by the short name of a program shipped beside
// the application executable) with a list of arguments, never through a command interpreter,
// inheriting the environment with variables added. A started program delivers its output as
// line events; a run-to-end operation collects everything. Nothing here blocks the event loop
// or a worker, and every started program is reaped.
//
// Threads: Command is a plain value. CommandEvents is used by one task at a time; CommandChild
// (pid, kill) is safe from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "platform/plugin.hpp"
#include "platform/result.hpp"
#include "platform/runtime.hpp"

namespace platform {

class App;

struct CommandEvent {
  enum class Kind { Stdout, Stderr, Error, Terminated };
  Kind kind = Kind::Stdout;
  // Stdout / Stderr: one line as bytes, without its line end (LF, or CR LF).
  // Error: a description of what went wrong while reading or waiting.
  std::string data;
  // Terminated: the exit code of a program that exited, or the signal that ended it.
  std::optional<int> code;
  std::optional<int> signal;
};

// What a program that ran to its end left behind.
struct CommandOutput {
  std::optional<int> code;
  std::optional<int> signal;
  std::string stdout_bytes;
  std::string stderr_bytes;
  bool success() const { return code && *code == 0; }
};

namespace detail {
struct ProcessState;
}

// The handle of a started program. Copies share the same process.
class CommandChild {
 public:
  explicit CommandChild(std::shared_ptr<detail::ProcessState> state) : state_(std::move(state)) {}
  int pid() const;
  // Ends the program with SIGKILL. Through a process descriptor, so an id reused by another
  // process after the program was reaped is never hit. Fails once the program has been reaped.
  Result<void> kill() const;

 private:
  std::shared_ptr<detail::ProcessState> state_;
};

// The events of a started program, in order: its output lines (standard output and standard
// error as they arrive), then its termination; then the stream ends. Output that a descendant
// keeps writing after the program ended still arrives before the end of the stream.
// Dropping the stream discards later output; the program is still reaped.
class CommandEvents {
 public:
  explicit CommandEvents(std::shared_ptr<detail::ProcessState> state);
  ~CommandEvents();
  CommandEvents(CommandEvents&&) noexcept = default;
  CommandEvents& operator=(CommandEvents&&) noexcept = default;
  CommandEvents(const CommandEvents&) = delete;
  CommandEvents& operator=(const CommandEvents&) = delete;

  // The next event, or nullopt once the stream has ended.
  Task<std::optional<CommandEvent>> next();
  // An event that is ready now, without waiting; nullopt when none is (or the stream ended).
  std::optional<CommandEvent> try_next();

 private:
  std::shared_ptr<detail::ProcessState> state_;
};

struct StartedCommand {
  CommandEvents events;
  CommandChild child;
};

class Command {
 public:
  explicit Command(std::string program) : program_(std::move(program)) {}

  // The program `name` in the folder of the running application executable.
  static Result<Command> sidecar(const App& app, std::string_view name);
  // The same, for a given executable path (the folder of `executable_path`).
  static Result<Command> beside(const std::string& executable_path, std::string_view name);

  Command& arg(std::string value) {
    args_.push_back(std::move(value));
    return *this;
  }
  Command& args(std::vector<std::string> values) {
    for (auto& value : values) args_.push_back(std::move(value));
    return *this;
  }
  // Adds (or replaces) an environment variable of the started program.
  Command& env(std::string name, std::string value);
  // Starts the program as the leader of a process group of its own.
  Command& own_process_group(bool on = true) {
    own_group_ = on;
    return *this;
  }
  // Calls `admit` with the new process's id (it leads its group already, if asked to) before the
  // process runs a line of the program: the process waits between fork and exec until `admit`
  // has returned, on the thread that spawns. Should the application end before that, the process
  // ends without running the program. For handing a process over to a keeper (the job object)
  // with no moment in which it runs unkept.
  Command& before_run(std::function<void(int pid)> admit) {
    admit_ = std::move(admit);
    return *this;
  }

  const std::string& program() const { return program_; }
  const std::vector<std::string>& arguments() const { return args_; }
  const std::vector<std::pair<std::string, std::string>>& added_env() const { return env_; }

  // Starts the program; its reading and reaping run on `executor`. The error is the system's
  // text ("No such file or directory (os error 2)").
  Result<StartedCommand> spawn(boost::asio::any_io_executor executor) const;
  // Runs the program to its end on the caller's executor and collects its output and status.
  Task<Result<CommandOutput>> output() const;

 private:
  std::string program_;
  std::vector<std::string> args_;
  std::vector<std::pair<std::string, std::string>> env_;
  bool own_group_ = false;
  std::function<void(int pid)> admit_;
};

// The system's text for an error number, as "<description> (os error <n>)".
std::string os_error_text(int error_number);

// The "shell" plug-in: its page-facing command "open" is not supported on this platform.
Plugin shell_plugin();

}  // namespace platform
