// Starting programs: posix_spawn with a clean descriptor set (standard input from /dev/null,
// output into pipes, every other descriptor closed), default signal dispositions and an empty
// signal mask, and a process descriptor for waiting and killing. A program that must be admitted
// before it runs is started by a held fork instead (see held_start.cpp). Also the "shell" plug-in.
#include "platform/plugins/shell.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>

#include "platform/app.hpp"
#include "platform/render_defaults.hpp"
#include "held_start.hpp"
#include "pidfd.hpp"
#include "shell_process.hpp"

namespace platform {

namespace asio = boost::asio;

// For ENOENT this gives "No such file or directory (os error 2)".
std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// ---------------------------------------------------------------- child and events

int CommandChild::pid() const { return state_->pid; }

// Once the process has been reaped, the signal fails with ESRCH and the caller gets that as an
// error.
Result<void> CommandChild::kill() const {
  if (detail::pidfd_send_signal(state_->pidfd, SIGKILL) != 0) return fail(os_error_text(errno));
  return ok();
}

CommandEvents::CommandEvents(std::shared_ptr<detail::ProcessState> state) : state_(std::move(state)) {}

CommandEvents::~CommandEvents() {
  // Unblocks the producers, which then drop the rest of the output and still reap the process.
  if (state_) state_->queue.close();
}

// Waits for one event. The readers and the waiter finish with an end marker that carries an error
// code; receiving it closes the queue, so that later calls return nullopt at once instead of
// waiting for an event that nobody will send.
Task<std::optional<CommandEvent>> CommandEvents::next() {
  if (!state_ || !state_->queue.is_open()) co_return std::nullopt;
  // No structured bindings or declarations in conditions around co_await: GCC 12 miscompiles
  // the lifetimes of such temporaries in coroutines.
  std::tuple<boost::system::error_code, CommandEvent> received =
      co_await state_->queue.async_receive(asio::as_tuple(asio::use_awaitable));
  std::optional<CommandEvent> event;
  if (std::get<0>(received)) state_->queue.close();
  else event.emplace(std::move(std::get<1>(received)));
  co_return event;
}

// Does not wait, so nullopt means either that nothing is queued yet or that the stream has ended.
std::optional<CommandEvent> CommandEvents::try_next() {
  if (!state_ || !state_->queue.is_open()) return std::nullopt;
  std::optional<CommandEvent> out;
  bool ended = false;
  state_->queue.try_receive([&](boost::system::error_code error, CommandEvent event) {
    if (error) ended = true;
    else out = std::move(event);
  });
  if (ended) state_->queue.close();
  return out;
}

// ---------------------------------------------------------------- command

Result<Command> Command::beside(const std::string& executable_path, std::string_view name) {
  if (executable_path.empty()) return fail("the application executable's path is unknown");
  // A slash would let the name reach outside the executable's folder, and "." and ".." name
  // folders, so only a plain file name passes.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return fail("not a program name: " + std::string(name));
  }
  auto folder = std::filesystem::path(executable_path).parent_path();
  return Command((folder / std::string(name)).string());
}

Result<Command> Command::sidecar(const App& app, std::string_view name) {
  return beside(app.executable_path(), name);
}

// Keeps one entry for each name, the last value winning: setting A to 1 and then to 2 leaves a
// single A=2. merged_environment relies on this to pass no added name twice.
Command& Command::env(std::string name, std::string value) {
  for (auto& entry : env_) {
    if (entry.first == name) {
      entry.second = std::move(value);
      return *this;
    }
  }
  env_.emplace_back(std::move(name), std::move(value));
  return *this;
}

namespace {

// Closes a descriptor when it goes out of scope, unless released.
struct Fd {
  int fd = -1;
  explicit Fd(int fd) : fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Gives the descriptor away and leaves -1 behind, so that the destructor does not close what now
  // has another owner.
  int release() { return std::exchange(fd, -1); }
};

// Ties both spawn objects to a scope, so that every return path in start destroys them.
struct SpawnAttributes {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnAttributes() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// Drops each inherited entry whose name is also in `added`, then appends the added ones. Inherited
// PATH=/bin and LANG=C with an added LANG=de give PATH=/bin and LANG=de. Were both LANG entries
// kept, getenv in the child would find the older one first.
std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& added) {
  std::vector<std::string> merged;
  for (const std::string& entry : inherited_environment()) {
    std::string_view text(entry);
    std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : added) replaced = replaced || key == name;
    if (!replaced) merged.emplace_back(text);
  }
  for (const auto& [key, value] : added) merged.push_back(key + "=" + value);
  return merged;
}

// The pointers lead into `texts`, which must therefore outlive them and stay unmodified until the
// program is started. The closing null is how exec finds the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Shared by spawn and output. A non-empty `admit` selects the held start, otherwise posix_spawn is
// used; both leave a pid and a process descriptor, from which the common end builds the state and
// starts the pumps.
Result<StartedCommand> start(const Command& command, asio::any_io_executor executor, bool own_group,
                             bool split_lines, const std::function<void(int)>& admit) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec from the moment of creation: a child started meanwhile by another thread would
  // otherwise inherit the write ends and keep the readers from seeing the end of the output.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  Fd out_read{out_pipe[0]}, out_write{out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  Fd err_read{err_pipe[0]}, err_write{err_pipe[1]};

  // The program's own path goes first, as argv[0].
  std::vector<std::string> argv_texts{command.program()};
  for (const auto& arg : command.arguments()) argv_texts.push_back(arg);
  std::vector<std::string> env_texts = merged_environment(command.added_env());
  auto argv = c_strings(argv_texts);
  auto envp = c_strings(env_texts);

  pid_t pid = 0;
  int pidfd = -1;
  if (admit) {
    auto held = detail::held_start(command.program().c_str(), argv.data(), envp.data(), out_write.fd, err_write.fd,
                                   own_group, admit);
    if (!held) return std::move(held).take_error();
    pid = held->pid;
    pidfd = held->pidfd;
    out_write.reset();
    err_write.reset();
  } else {
    SpawnAttributes spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    // The actions run in the order they were added. The pipes must be copied to 1 and 2 before
    // everything from 3 up is closed, and the copies do not carry the close-on-exec flag, so they
    // survive into the program.
    posix_spawn_file_actions_adddup2(&spawn.actions, out_write.fd, 1);
    posix_spawn_file_actions_adddup2(&spawn.actions, err_write.fd, 2);
    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals pass through exec, so without these two settings the program
    // would start with this process's choices.
    posix_spawnattr_setsigmask(&spawn.attributes, &none);
    posix_spawnattr_setsigdefault(&spawn.attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_group) {
      flags |= POSIX_SPAWN_SETPGROUP;
      // Group 0 makes the child the leader of a new group whose id is its own pid.
      posix_spawnattr_setpgroup(&spawn.attributes, 0);
    }
    posix_spawnattr_setflags(&spawn.attributes, flags);
    int rc = ::posix_spawn(&pid, command.program().c_str(), &spawn.actions, &spawn.attributes, argv.data(), envp.data());
    // posix_spawn returns the error number itself and need not set errno.
    if (rc != 0) return fail(os_error_text(rc));
    // The parent's write ends have to go, or the pipes would never report end of file after the
    // child closes its own.
    out_write.reset();
    err_write.reset();
    pidfd = detail::pidfd_open(pid);
    if (pidfd < 0) {
      // Saved first, because kill and waitpid may overwrite errno. The child has not been waited
      // for, so its pid still names it; it is killed and reaped here because no state exists yet
      // to do so later.
      int error = errno;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return fail("cannot watch the started process: " + os_error_text(error));
    }
  }
  auto state = std::make_shared<detail::ProcessState>(executor, pid, pidfd, split_lines);
  // The read ends change owner here: the pumps close them, not the Fd objects.
  detail::start_pumps(state, out_read.release(), err_read.release());
  // Both handles share one state, so the process descriptor stays open while either of them or a
  // pump still holds it.
  return StartedCommand{CommandEvents(state), CommandChild(state)};
}

}  // namespace

Result<StartedCommand> Command::spawn(asio::any_io_executor executor) const {
  // Asks for output split into lines, one event for each.
  return start(*this, std::move(executor), own_group_, true, admit_);
}

Task<Result<CommandOutput>> Command::output() const {
  auto executor = co_await asio::this_coro::executor;
  // Takes the output unsplit, so that line endings and bytes that are not text arrive unchanged.
  auto started = start(*this, executor, own_group_, false, admit_);
  if (!started) co_return std::move(started).take_error();
  CommandOutput output;
  // Runs until the end marker and not merely until Terminated: when a descendant keeps a pipe open
  // past the drain limit, more output can follow the termination event.
  for (;;) {
    std::optional<CommandEvent> event = co_await started->events.next();
    if (!event) break;
    switch (event->kind) {
      case CommandEvent::Kind::Stdout: output.stdout_bytes += event->data; break;
      case CommandEvent::Kind::Stderr: output.stderr_bytes += event->data; break;
      case CommandEvent::Kind::Error: break;
      case CommandEvent::Kind::Terminated:
        output.code = event->code;
        output.signal = event->signal;
        break;
    }
  }
  co_return output;
}

// ---------------------------------------------------------------- plug-in

Plugin shell_plugin() {
  Plugin plugin;
  plugin.name = "shell";
  plugin.page_script =
      "window.__PLATFORM__.shell={open:function(path,openWith){return window.__PLATFORM__.core.invoke("
      "\"plugin:shell|open\",{path:path,with:openWith===undefined?null:openWith})}};";
  plugin.commands["open"] = immediate([](const Invocation&) -> Result<Json> {
    return fail("opening paths through the shell plug-in is not supported on this platform");
  });
  return plugin;
}

}  // namespace platform
