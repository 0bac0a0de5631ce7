// The Linux job object: the `larkspan-reaper` program beside the application binary, started in
// a session of its own with one end of a socket pair. Each assigned process reaches it as a
// process descriptor (SCM_RIGHTS); when every copy of the application's end of that socket has
// closed, that is when the application has ended in any way, it kills every assigned process
// (and the process group it leads, so what the server started ends with it) and exits.
#include "job_object.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "reaper/protocol.hpp"

namespace larkspan {

namespace {

using reaper::Assignment;

std::string os_error(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

std::string reaper_beside_executable() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return reaper::kProgramName;  // fails at start with the system's reason
  return (executable.parent_path() / reaper::kProgramName).string();
}

}  // namespace

struct JobObjectState::Handle {
  int socket_fd = -1;  // our end; closing it (or dying) tells the reaper to act
  pid_t reaper = -1;
  ~Handle() {
    if (socket_fd >= 0) ::close(socket_fd);
    if (reaper > 0) ::waitpid(reaper, nullptr, 0);
  }
};

namespace {

// Starts the reaper with its end of the socket as descriptor 3 and nothing else open.
int start_reaper(const std::string& program, int reaper_end, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, reaper_end, reaper::kSocketFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, reaper::kSocketFd + 1);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // A session of its own: signals sent to the application's terminal do not reach it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  char* envp[] = {nullptr};
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

}  // namespace

std::shared_ptr<JobObjectState> JobObjectState::create(std::string reaper_path) {
  if (reaper_path.empty()) reaper_path = reaper_beside_executable();
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    std::cerr << "Failed to create job object: " << os_error(errno) << std::endl;
    return std::make_shared<JobObjectState>();
  }
  auto handle = std::make_unique<Handle>();
  handle->socket_fd = ends[0];
  int rc = start_reaper(reaper_path, ends[1], handle->reaper);
  ::close(ends[1]);
  if (rc != 0) {
    handle->reaper = -1;
    std::cerr << "Failed to create job object: " << reaper_path << ": " << os_error(rc) << std::endl;
    return std::make_shared<JobObjectState>();
  }
  return std::make_shared<JobObjectState>(std::move(handle));
}

JobObjectState::JobObjectState() = default;
JobObjectState::JobObjectState(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
JobObjectState::~JobObjectState() = default;

bool JobObjectState::has_job() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

void JobObjectState::assign_pid(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  if (!handle_) return;
  auto id = static_cast<pid_t>(pid);
  int pidfd = pid > 0 && pid <= INT32_MAX ? pidfd_open(id) : (errno = ESRCH, -1);
  if (pidfd < 0) {
    std::cerr << "Failed to assign process " << pid << " to job object: " << os_error(errno) << std::endl;
    return;
  }
  Assignment what{static_cast<std::int32_t>(id), ::getpgid(id) == id ? 1 : 0};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  iovec io{&what, sizeof what};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &pidfd, sizeof pidfd);
  ssize_t sent;
  do {
    sent = ::sendmsg(handle_->socket_fd, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  int error = errno;
  ::close(pidfd);  // the reaper holds its own copy now
  if (sent != static_cast<ssize_t>(sizeof what)) {
    std::cerr << "Failed to assign process " << pid << " to job object: " << os_error(error) << std::endl;
    return;
  }
  std::cout << "Assigned process " << pid << " to job object for automatic cleanup" << std::endl;
}

}  // namespace larkspan
