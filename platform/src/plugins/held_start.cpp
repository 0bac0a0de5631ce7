// A held start: fork, wait in the child for the parent's word, then exec.
//
// posix_spawn runs the program at once, so a process id handed to a keeper afterwards leaves a
// moment in which the program runs unkept: an application killed then leaves its server behind.
// Here the child waits on a pipe between fork and exec. The parent admits it (while it cannot
// have done anything yet), then writes one byte; if the parent dies first, every write end has
// closed, the child reads end-of-file and exits without running the program. Unlike a parent
// death signal this does not depend on which thread forked, and it needs nothing set up before.
//
// Between fork and exec the child only makes async-signal-safe calls: it was forked from a
// process with many threads, whose locks may be held by threads that do not exist in it.
#include "held_start.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "pidfd.hpp"
#include "platform/plugins/shell.hpp"

namespace platform::detail {

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read >= 0) ::close(std::exchange(read, -1));
  }
  void close_write() {
    if (write >= 0) ::close(std::exchange(write, -1));
  }
};

// A close-on-exec pipe whose ends are above the standard descriptors, so that setting up 0 to 2
// in the child never overwrites one of them.
int open_pipe(Pipe& pipe) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  for (int& end : ends) {
    if (end > 2) continue;
    int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
    int error = errno;
    ::close(end);
    end = moved;
    if (moved < 0) {
      for (int other : ends) {
        if (other >= 0) ::close(other);
      }
      return error;
    }
  }
  pipe.read = ends[0];
  pipe.write = ends[1];
  return 0;
}

[[noreturn]] void report_and_exit(int report_fd, int error) {
  ssize_t ignored = ::write(report_fd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// The child's side: everything here is async-signal-safe.
[[noreturn]] void run_child(const char* program, char* const* argv, char* const* envp, int stdout_fd, int stderr_fd,
                            bool own_group, Pipe& gate, Pipe& report) {
  ::close(gate.write);  // so that the parent's death is the last write end closing
  ::close(report.read);
  if (own_group && ::setpgid(0, 0) != 0) report_and_exit(report.write, errno);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &fallback, nullptr);  // some refuse: fine
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  char word = 0;
  ssize_t n;
  do {
    n = ::read(gate.read, &word, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 1) ::_exit(127);  // the parent has gone: never run the program
  ::close(gate.read);

  int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd < 0) report_and_exit(report.write, errno);
  if (null_fd != 0) {
    if (::dup2(null_fd, 0) < 0) report_and_exit(report.write, errno);
    ::close(null_fd);
  }
  if (::dup2(stdout_fd, 1) < 0 || ::dup2(stderr_fd, 2) < 0) report_and_exit(report.write, errno);
  // Everything else the application had open closes on exec (the report pipe among them, which
  // tells the parent that exec succeeded).
  if (::close_range(3, UINT_MAX, CLOSE_RANGE_CLOEXEC) != 0) report_and_exit(report.write, errno);
  ::execve(program, argv, envp);
  report_and_exit(report.write, errno);
}

}  // namespace

Result<HeldProcess> held_start(const char* program, char* const* argv, char* const* envp, int stdout_fd, int stderr_fd,
                               bool own_group, const std::function<void(int)>& admit) {
  Pipe gate, report;
  if (int error = open_pipe(gate)) return fail(os_error_text(error));
  if (int error = open_pipe(report)) return fail(os_error_text(error));
  if (stdout_fd <= 2 || stderr_fd <= 2) return fail(os_error_text(EBADF));

  // No signal handler of the application may run in the child before it has reset them all.
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  pid_t pid = ::_Fork();
  if (pid == 0) run_child(program, argv, envp, stdout_fd, stderr_fd, own_group, gate, report);
  int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) return fail(os_error_text(fork_error));
  gate.close_read();
  report.close_write();

  // Both sides set the group, so that it is set whichever runs first.
  if (own_group) ::setpgid(pid, pid);
  int pidfd = pidfd_open(pid);
  if (pidfd < 0) {
    int error = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return fail("cannot watch the started process: " + os_error_text(error));
  }
  admit(pid);

  char word = 1;
  ssize_t sent;
  do {
    sent = ::write(gate.write, &word, 1);
  } while (sent < 0 && errno == EINTR);
  gate.close_write();

  // End-of-file: exec succeeded. A number: the reason it did not.
  int exec_error = 0;
  ssize_t n;
  do {
    n = ::read(report.read, &exec_error, sizeof exec_error);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return HeldProcess{pid, pidfd};
  if (n != sizeof exec_error) exec_error = EIO;
  siginfo_t info{};
  ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED);
  ::close(pidfd);
  return fail(os_error_text(exec_error));
}

}  // namespace platform::detail
