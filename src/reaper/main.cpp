// larkspan-reaper: ends the application's agent servers once the application has gone.
//
// A program of its own, linking nothing but the C and C++ run times, so that waiting on one
// socket costs a few hundred kilobytes rather than a second copy of the toolkit and the web
// engine. It runs single-threaded in a session of its own (the application starts it so), and
// collects process descriptors until the application's end of the socket has closed, that is
// until the application has ended in any way: orderly exit, crash or SIGKILL. Then it kills
// every assigned process, and the process group each one leads so that what a server started
// ends with it, and exits.
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "protocol.hpp"

namespace {

using larkspan::reaper::Assignment;

int pidfd_signal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

struct Assigned {
  int pidfd;
  Assignment what;
};

void end_assigned(const Assigned& entry) {
  // While the leader has not been reaped its id cannot be reused, so the group id is still
  // ours: stop the leader first so that it stays so, then end the whole group.
  if (entry.what.leads_group && pidfd_signal(entry.pidfd, SIGSTOP) == 0) ::kill(-entry.what.pid, SIGKILL);
  pidfd_signal(entry.pidfd, SIGKILL);
}

bool is_socket(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

// Collects assignments until the other end has closed.
std::vector<Assigned> collect(int socket_fd) {
  std::vector<Assigned> assigned;
  for (;;) {
    Assignment what{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec io{&what, sizeof what};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(socket_fd, &message, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the application has gone
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    int pidfd;
    std::memcpy(&pidfd, CMSG_DATA(header), sizeof pidfd);
    if (n != sizeof what) {
      ::close(pidfd);
      continue;
    }
    assigned.push_back({pidfd, what});
  }
  return assigned;
}

}  // namespace

int main() {
  if (!is_socket(larkspan::reaper::kSocketFd)) {
    std::fprintf(stderr, "%s is started by larkspan and is not meant to be run by hand\n",
                 larkspan::reaper::kProgramName);
    return 2;
  }
  // Signals meant for the application's terminal or session must not end it early.
  for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) ::signal(sig, SIG_IGN);
  for (const auto& entry : collect(larkspan::reaper::kSocketFd)) end_assigned(entry);
  return 0;
}
