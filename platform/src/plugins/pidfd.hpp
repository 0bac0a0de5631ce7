#pragma once
// Process descriptors through the system calls themselves: Debian 12's <sys/pidfd.h> declares
// its wrappers without C linkage, so C++ cannot link them.

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::detail {

inline int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

inline int pidfd_send_signal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

}  // namespace platform::detail
