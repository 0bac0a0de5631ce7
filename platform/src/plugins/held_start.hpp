#pragma once
// Starting a program that must be admitted (handed to a keeper) before it runs a line of its
// own. Private to the command execution facility.

#include <functional>

#include "platform/result.hpp"

namespace platform::detail {

struct HeldProcess {
  int pid;
  int pidfd;  // owned by the caller
};

// Forks; the child takes /dev/null as standard input and `stdout_fd` / `stderr_fd` as its
// output, leads a process group of its own when `own_group`, and waits. The parent calls
// `admit(pid)`, then lets the child go on to exec `program`. A child whose parent has ended
// before that exits with status 127 without running the program. `argv` and `envp` are built by
// the caller: the child allocates nothing. The error is the system's text for a failed fork or
// exec.
Result<HeldProcess> held_start(const char* program, char* const* argv, char* const* envp, int stdout_fd, int stderr_fd,
                               bool own_group, const std::function<void(int pid)>& admit);

}  // namespace platform::detail
