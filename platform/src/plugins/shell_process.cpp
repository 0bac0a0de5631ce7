// Reading a started program's output into line events, and reaping it through its process
// descriptor (no SIGCHLD handler, no waitpid(-1) that could take another owner's child).
#include "shell_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace platform::detail {

namespace asio = boost::asio;
using asio::as_tuple;
using asio::use_awaitable;

namespace {

// How long termination waits for the output pipes to close, so that a program's last lines
// (the reason it failed, as a rule) arrive before its termination. A descendant that keeps the
// pipes open does not hold the termination back longer than this.
constexpr auto kDrainLimit = std::chrono::milliseconds(500);

constexpr std::size_t kReadChunk = 64 * 1024;

// End-of-stream marker in the queue.
const boost::system::error_code kEnd = asio::error::eof;

// Events are built in named variables, never as temporaries inside a co_await expression: GCC 12
// destroys such temporaries twice in coroutines.
Task<void> send(ProcessState& state, boost::system::error_code code, CommandEvent event) {
  // Fails only when the consumer has gone; the output is then dropped.
  std::tuple<boost::system::error_code> sent =
      co_await state.queue.async_send(code, std::move(event), as_tuple(use_awaitable));
  (void)sent;
}

Task<void> deliver(ProcessState& state, CommandEvent::Kind kind, std::string data) {
  CommandEvent event;
  event.kind = kind;
  event.data = std::move(data);
  co_await send(state, boost::system::error_code(), std::move(event));
}

Task<void> producer_done(const std::shared_ptr<ProcessState>& state) {
  if (--state->producers == 0) co_await send(*state, kEnd, CommandEvent());
}

Task<void> read_stream(std::shared_ptr<ProcessState> state, int fd, CommandEvent::Kind kind,
                       std::shared_ptr<asio::steady_timer> drained) {
  asio::posix::stream_descriptor stream(state->strand, fd);
  std::vector<char> chunk(kReadChunk);
  std::string pending;
  std::size_t scanned = 0;  // bytes of `pending` known to hold no line feed
  for (;;) {
    std::tuple<boost::system::error_code, std::size_t> read =
        co_await stream.async_read_some(asio::buffer(chunk), as_tuple(use_awaitable));
    boost::system::error_code error = std::get<0>(read);
    std::size_t n = std::get<1>(read);
    if (n > 0 && !state->split_lines) {
      co_await deliver(*state, kind, std::string(chunk.data(), n));
    } else if (n > 0) {
      pending.append(chunk.data(), n);
      std::size_t start = 0;
      for (;;) {
        std::size_t lf = pending.find('\n', std::max(start, scanned));
        if (lf == std::string::npos) break;
        std::size_t end = lf > start && pending[lf - 1] == '\r' ? lf - 1 : lf;
        co_await deliver(*state, kind, pending.substr(start, end - start));
        start = lf + 1;
      }
      pending.erase(0, start);
      scanned = pending.size();
    }
    if (error) {
      if (error != asio::error::eof) {
        co_await deliver(*state, CommandEvent::Kind::Error, error.message());
      }
      break;
    }
  }
  if (!pending.empty()) co_await deliver(*state, kind, std::move(pending));
  if (--state->open_readers == 0) drained->cancel();
  co_await producer_done(state);
}

Task<void> wait_exit(std::shared_ptr<ProcessState> state, std::shared_ptr<asio::steady_timer> drained) {
  int watch_fd = ::fcntl(state->pidfd, F_DUPFD_CLOEXEC, 0);  // never inherited by later children
  CommandEvent event{CommandEvent::Kind::Terminated, {}, {}, {}};
  if (watch_fd < 0) {
    event = CommandEvent{CommandEvent::Kind::Error, "cannot watch the process: " + os_error_text(errno), {}, {}};
  } else {
    asio::posix::stream_descriptor watch(state->strand, watch_fd);
    for (;;) {
      std::tuple<boost::system::error_code> waited =
          co_await watch.async_wait(asio::posix::stream_descriptor::wait_read, as_tuple(use_awaitable));
      boost::system::error_code error = std::get<0>(waited);
      siginfo_t info{};
      int rc = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(state->pidfd), &info, WEXITED | WNOHANG);
      if (rc == 0 && info.si_pid == 0 && !error) continue;  // woken early: not yet ended
      if (rc != 0) {
        event = CommandEvent{CommandEvent::Kind::Error, "cannot wait for the process: " + os_error_text(errno), {}, {}};
        break;
      }
      state->reaped = true;
      if (info.si_code == CLD_EXITED) event.code = info.si_status;
      else event.signal = info.si_status;
      break;
    }
  }
  if (state->open_readers > 0) {
    drained->expires_after(kDrainLimit);
    co_await drained->async_wait(as_tuple(use_awaitable));
  }
  co_await send(*state, boost::system::error_code(), std::move(event));
  co_await producer_done(state);
}

void log_escape(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::cerr << "command output task ended with an error: " << e.what() << std::endl;
  }
}

}  // namespace

ProcessState::ProcessState(asio::any_io_executor executor, int pid, int pidfd, bool split_lines)
    : strand(asio::make_strand(executor)), pid(pid), pidfd(pidfd), split_lines(split_lines), queue(executor, 256) {}

ProcessState::~ProcessState() {
  // Pumps that were abandoned (their run time stopped) leave the process unreaped: reap it now if
  // it has ended, so no zombie stays behind for the life of the application.
  if (!reaped) {
    siginfo_t info{};
    ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG);
  }
  ::close(pidfd);
}

void start_pumps(const std::shared_ptr<ProcessState>& state, int stdout_fd, int stderr_fd) {
  auto drained = std::make_shared<asio::steady_timer>(state->strand, asio::steady_timer::time_point::max());
  asio::co_spawn(state->strand, read_stream(state, stdout_fd, CommandEvent::Kind::Stdout, drained), log_escape);
  asio::co_spawn(state->strand, read_stream(state, stderr_fd, CommandEvent::Kind::Stderr, drained), log_escape);
  asio::co_spawn(state->strand, wait_exit(state, drained), log_escape);
}

}  // namespace platform::detail
