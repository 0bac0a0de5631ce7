#include "sidecar.hpp"

#include <cstdio>
#include <iostream>

#include "job_object.hpp"
#include "test_seams.hpp"
#include "utf8.hpp"

namespace larkspan {

using platform::Command;
using platform::CommandEvent;

// ---------------------------------------------------------------- log and server state

void LogState::append(std::string entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
  while (entries_.size() > kCapacity) entries_.pop_front();
}

std::vector<std::string> LogState::entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void ServerState::set_child(platform::CommandChild child) {
  std::lock_guard lock(child_mutex_);
  child_ = std::move(child);
}

std::optional<platform::CommandChild> ServerState::take_child() {
  std::lock_guard lock(child_mutex_);
  return std::exchange(child_, std::nullopt);
}

// ---------------------------------------------------------------- commands

std::vector<std::string> split_whitespace(std::string_view text) {
  static constexpr std::string_view blanks = " \t\n\v\f\r";
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(blanks, pos)) != std::string_view::npos) {
    std::size_t end = text.find_first_of(blanks, pos);
    pieces.emplace_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end;
  }
  return pieces;
}

Command sidecar_command_for(Command program, std::vector<std::string> args, const std::string& local_data_dir) {
  program.args(std::move(args))
      .env("FERNCAST_EXPERIMENTAL_ICON_DISCOVERY", "true")
      .env("FERNCAST_EXPERIMENTAL_FILEWATCHER", "true")
      .env("FERNCAST_CLIENT", "desktop")
      .env("XDG_STATE_HOME", local_data_dir);
  return program;
}

namespace {

platform::Result<Command> sidecar_command_with(const platform::App& app, std::vector<std::string> args) {
  // The platform's local data folder is already the per-user folder joined with the identifier.
  const std::string& local_data_dir = app.paths().local_data_dir;
  if (local_data_dir.empty()) return platform::fail("Failed to resolve app local data dir");
  auto program = Command::sidecar(app, kSidecarName);
  if (!program) return std::move(program).take_error();
  return sidecar_command_for(std::move(*program), std::move(args), local_data_dir);
}

}  // namespace

platform::Result<Command> sidecar_command(const platform::App& app, std::string_view args) {
  return sidecar_command_with(app, split_whitespace(args));
}

platform::Result<platform::CommandChild> spawn_sidecar(platform::App& app, const std::string& host, std::uint16_t port,
                                                       const std::string& password) {
  std::cout << "spawning sidecar on port " << port << std::endl;
  // The arguments as a list: a host name holding blanks stays one argument.
  auto command = sidecar_command_with(app, {"serve", "--hostname", host, "--port", std::to_string(port)});
  if (!command) return std::move(command).take_error();
  command->env("FERNCAST_SERVER_USERNAME", "ferncast").env("FERNCAST_SERVER_PASSWORD", password);
  // Its own process group, so that ending the group ends what the server started too; and into
  // the job object before it runs a line of its own, so that an application that dies at any
  // moment of the start-up leaves no server behind.
  command->own_process_group().before_run([&app](int pid) {
    test_seams::pause_after_server_fork(pid);
    if (auto* job = app.try_state<JobObjectState>()) job->assign_pid(static_cast<std::uint32_t>(pid));
  });
  auto started = command->spawn(app.runtime().executor());
  if (!started) return platform::fail("Failed to spawn ferncast: " + started.error());
  app.spawn(forward_sidecar_output(std::move(started->events), app.state<LogState>()));
  return started->child;
}

// ---------------------------------------------------------------- output

OutputEcho OutputEcho::process() {
  return OutputEcho{
      [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
      [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); },
      [] { std::fflush(stdout); },
  };
}

namespace {

void forward_line(const CommandEvent& event, LogState& log, const OutputEcho& echo) {
  bool is_out = event.kind == CommandEvent::Kind::Stdout;
  if (!is_out && event.kind != CommandEvent::Kind::Stderr) return;  // errors and termination
  std::string text = to_valid_utf8(event.data);
  (is_out ? echo.out : echo.err)(text);
  log.append((is_out ? "[STDOUT] " : "[STDERR] ") + text);
}

}  // namespace

platform::Task<void> forward_sidecar_output(platform::CommandEvents events, LogState& log, OutputEcho echo) {
  for (;;) {
    std::optional<CommandEvent> event = events.try_next();
    if (!event) {
      echo.flush();
      event = co_await events.next();
      if (!event) break;
    }
    forward_line(*event, log, echo);
  }
  echo.flush();
}

// ---------------------------------------------------------------- kill

void kill_sidecar(const platform::App& app) {
  auto* state = app.try_state<ServerState>();
  if (!state) {
    std::cout << "Server not running" << std::endl;
    return;
  }
  auto child = state->take_child();  // the lock is released before the kill
  if (!child) {
    std::cout << "Server state missing" << std::endl;
    return;
  }
  (void)child->kill();  // a server that has ended already is fine
  std::cout << "Killed server" << std::endl;
}

}  // namespace larkspan
