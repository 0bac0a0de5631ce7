/*
 * Runs a child process in its own process group and collects its output, either as a coroutine or
 * blocking the caller. Both variants make a pipe, fork, read until the pipe ends or the deadline
 * kills the group, and then reap the child and turn its status into an exit code. A failed pipe or
 * fork returns the default result with exit code -1, while a child that cannot enter its directory
 * or run the program ends with 127.
 */
#include "process.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk {

namespace asio = boost::asio;

// A negative pid names the whole group. The guard matters because kill(0) would signal the
// caller's own group; the second kill reaches a child whose group does not exist yet.
void kill_process_group(int pid) {
  if (pid > 0) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
}

asio::awaitable<ProcResult> run_process(std::vector<std::string> argv, ProcOptions opts) {
  auto ex = co_await asio::this_coro::executor;
  ProcResult res;
  if (argv.empty()) co_return res;

  int out_pipe[2], in_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) co_return res;
  if (opts.stdin_data && ::pipe2(in_pipe, O_CLOEXEC) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    co_return res;
  }
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const char* cwd = opts.cwd.empty() ? nullptr : opts.cwd.c_str();
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
    // The pipes are opened close-on-exec; dup2() clears that flag on the copies, so the standard
    // descriptors survive exec while the originals close.
    if (in_pipe[0] >= 0) ::dup2(in_pipe[0], 0);
    else ::dup2(devnull, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(opts.merge_stderr ? out_pipe[1] : devnull, 2);
    if (cwd && ::chdir(cwd) != 0) ::_exit(127);
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  if (in_pipe[0] >= 0) ::close(in_pipe[0]);
  if (devnull >= 0) ::close(devnull);
  if (pid < 0) {
    ::close(out_pipe[0]);
    if (in_pipe[1] >= 0) ::close(in_pipe[1]);
    co_return res;
  }
  ::setpgid(pid, pid);
  // Both sides call setpgid(), so the group exists here whichever ran first, and the pid can go to
  // kill_process_group().
  if (opts.on_start) opts.on_start(pid);

  if (in_pipe[1] >= 0) {
    // Small inputs only (git check-ignore lists and the like); written in the background.
    auto data = std::make_shared<std::string>(*opts.stdin_data);
    auto in_sd = std::make_shared<asio::posix::stream_descriptor>(ex, in_pipe[1]);
    asio::co_spawn(ex, [data, in_sd]() -> asio::awaitable<void> {
      co_await asio::async_write(*in_sd, asio::buffer(*data), asio::as_tuple(asio::use_awaitable));
      boost::system::error_code ec;
      in_sd->close(ec);
    }, asio::detached);
  }

  asio::posix::stream_descriptor sd(ex, out_pipe[0]);
  asio::steady_timer deadline(ex);
  auto timed_out = std::make_shared<bool>(false);
  if (opts.timeout_ms > 0) {
    deadline.expires_after(std::chrono::milliseconds(opts.timeout_ms));
    // Killing the group closes its ends of the pipe, which ends the read loop below. The flag is
    // shared because a cancelled wait may complete after this coroutine is gone.
    deadline.async_wait([timed_out, pid](boost::system::error_code ec) {
      if (!ec) {
        *timed_out = true;
        kill_process_group(pid);
      }
    });
  }
  char buf[16384];
  for (;;) {
    auto [ec, n] = co_await sd.async_read_some(asio::buffer(buf), asio::as_tuple(asio::use_awaitable));
    if (n > 0) {
      if (res.output.size() < opts.max_output) {
        // Reading goes on past the cap, or the child would block on a full pipe. With a cap of 100
        // and 90 held, a read of 50 adds 10.
        res.output.append(buf, std::min(n, opts.max_output - res.output.size()));
      } else {
        res.truncated = true;
      }
    }
    if (ec) break;
  }
  boost::system::error_code ignore;
  sd.close(ignore);

  // Reap without blocking the thread.
  asio::steady_timer t(ex);
  int status = 0;
  for (int i = 0;; ++i) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || r < 0) break;
    // Output can end while the child lives on. After 20 waits of 1 ms and 480 of 10 ms, about 4.8
    // seconds, it is killed so that the loop ends.
    if (i == 500) kill_process_group(pid);
    t.expires_after(std::chrono::milliseconds(i < 20 ? 1 : 10));
    co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  deadline.cancel();
  if (WIFEXITED(status)) res.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) res.exit_code = 128 + WTERMSIG(status);
  res.timed_out = *timed_out;
  co_return res;
}

ProcResult run_process_sync(const std::vector<std::string>& argv_in, const std::string& cwd, long long timeout_ms) {
  ProcResult res;
  if (argv_in.empty()) return res;
  std::vector<std::string> argv = argv_in;
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  int out_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return res;
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(devnull, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(devnull, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  if (devnull >= 0) ::close(devnull);
  if (pid < 0) {
    ::close(out_pipe[0]);
    return res;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[16384];
  for (;;) {
    // The time left is worked out anew on each pass, so the limit holds for the reading as a whole
    // and not for a single read.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      kill_process_group(pid);
      res.timed_out = true;
      break;
    }
    struct pollfd pfd{out_pipe[0], POLLIN, 0};
    int pr = ::poll(&pfd, 1, static_cast<int>(left));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) continue;
    ssize_t n = ::read(out_pipe[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (res.output.size() < 8u * 1024u * 1024u) res.output.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out_pipe[0]);
  int status = 0;
  // A signal can interrupt the wait; stopping there would leave a zombie and no status.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) res.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) res.exit_code = 128 + WTERMSIG(status);
  return res;
}

}  // namespace lk
