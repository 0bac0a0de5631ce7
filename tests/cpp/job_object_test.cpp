// The Linux job object, through the `larkspan-reaper` program built beside the tests: an assigned
// server, and what its process group started, end when the application process is killed;
// failures print the failure lines.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "job_object.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Reaps `pid` (an orphan handed to us as subreaper) if it has ended, within `limit`.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t done = ::waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD && ::kill(pid, 0) != 0)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The "application": owns a job object, starts a server (leading its own process group, which
// starts a helper of its own), assigns it, reports both ids and waits to be killed.
[[noreturn]] void run_owner(int report_fd) {
  auto job = larkspan::JobObjectState::create();
  int out[2];
  if (::pipe(out) != 0) ::_exit(2);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  char sh[] = "/bin/sh", c[] = "-c", script[] = "sleep 100 & echo $!; exec sleep 101";
  char* argv[] = {sh, c, script, nullptr};
  pid_t server = 0;
  if (::posix_spawn(&server, sh, &actions, &attributes, argv, environ) != 0) ::_exit(3);
  ::close(out[1]);
  char buffer[32] = {};
  if (::read(out[0], buffer, sizeof buffer - 1) <= 0) ::_exit(4);
  pid_t helper = std::atoi(buffer);
  job->assign_pid(static_cast<std::uint32_t>(server));
  pid_t ids[2] = {server, helper};
  if (::write(report_fd, ids, sizeof ids) != sizeof ids) ::_exit(5);
  for (;;) ::pause();
}

TEST(JobObject, AssignedServerAndItsGroupEndWhenTheOwnerIsKilled) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t owner = ::fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) run_owner(report[1]);
  ::close(report[1]);
  pid_t ids[2] = {};
  ASSERT_EQ(::read(report[0], ids, sizeof ids), static_cast<ssize_t>(sizeof ids));
  ::close(report[0]);
  EXPECT_EQ(::kill(ids[0], 0), 0);
  EXPECT_EQ(::kill(ids[1], 0), 0);

  ::kill(owner, SIGKILL);
  ::waitpid(owner, nullptr, 0);
  EXPECT_TRUE(ends_within(ids[0], 1000ms)) << "server " << ids[0];
  EXPECT_TRUE(ends_within(ids[1], 1000ms)) << "helper " << ids[1];
  // Whatever is left (the reaper, after its work) is reaped by the next test's waits or here.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(JobObject, EndingTheStateEndsAssignedProcessesAndPrintsTheAssignment) {
  pid_t child = 0;
  char sleep[] = "/bin/sleep", forever[] = "100";
  char* argv[] = {sleep, forever, nullptr};
  ASSERT_EQ(::posix_spawn(&child, sleep, nullptr, nullptr, argv, environ), 0);
  {
    auto job = larkspan::JobObjectState::create();
    ASSERT_TRUE(job->has_job());
    testing::internal::CaptureStdout();
    job->assign_pid(static_cast<std::uint32_t>(child));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Assigned process " + std::to_string(child) + " to job object for automatic cleanup\n");
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(JobObject, AnExitedProcessPrintsTheFailureLine) {
  pid_t child = 0;
  char truth[] = "/bin/true";
  char* argv[] = {truth, nullptr};
  ASSERT_EQ(::posix_spawn(&child, truth, nullptr, nullptr, argv, environ), 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  auto job = larkspan::JobObjectState::create();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  job->assign_pid(static_cast<std::uint32_t>(child));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to assign process " + std::to_string(child) + " to job object: No such process (os error 3)\n");
}

TEST(JobObject, AMissingReaperPrintsTheFailureLineAndLeavesNoJob) {
  testing::internal::CaptureStderr();
  auto job = larkspan::JobObjectState::create("/nonexistent/larkspan-reaper");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to create job object: /nonexistent/larkspan-reaper: No such file or directory (os error 2)\n");
  EXPECT_FALSE(job->has_job());
}

TEST(JobObject, WithoutAJobNothingIsAssignedOrPrinted) {
  larkspan::JobObjectState none;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  none.assign_pid(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
