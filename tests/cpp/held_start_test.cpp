// A command admitted before it runs: the keeper sees the process before the program has run a
// line, a process whose parent dies meanwhile never runs the program, and the program starts as
// cleanly as through posix_spawn.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "platform/plugins/shell.hpp"

namespace {

using platform::Command;

// Resolves to the binary a process is executing now, so it changes at exec and not at fork. A
// failed lookup gives an empty string instead of an exception.
std::string exe_of(int pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// The optional gives co_spawn a default-constructible result type, which it needs to have a value
// to pass beside an exception.
platform::Task<std::optional<platform::Result<platform::CommandOutput>>> wrapped(
    platform::Task<platform::Result<platform::CommandOutput>> task) {
  co_return co_await std::move(task);
}

// Blocks the calling thread until the command has ended, so it must not be called from the
// runtime's own threads. The optional is filled whenever get() returns; an exception is rethrown
// by get() instead.
platform::Result<platform::CommandOutput> run_to_end(platform::Runtime& runtime, const Command& command) {
  return *boost::asio::co_spawn(runtime.executor(), wrapped(command.output()), boost::asio::use_future).get();
}

TEST(HeldStart, TheKeeperSeesTheProcessBeforeTheProgramRuns) {
  platform::Runtime runtime{2};
  int admitted = 0;
  std::string image_while_held;
  pid_t group_while_held = 0;
  // The callback writes to locals by reference, which works because run_to_end does not return
  // before the command is over.
  auto command = Command("/bin/sh").args({"-c", "echo ran as $$"}).own_process_group().before_run([&](int pid) {
    admitted = pid;
    image_while_held = exe_of(pid);
    group_while_held = ::getpgid(pid);
  });
  auto output = run_to_end(runtime, command);
  ASSERT_TRUE(output) << output.error();
  ASSERT_GT(admitted, 0);
  // Between fork and exec the child still has this test's binary as its image; after exec the link
  // would name the shell.
  EXPECT_EQ(image_while_held, exe_of(::getpid())) << "the program had already been run";
  EXPECT_EQ(group_while_held, admitted) << "it leads its group before the keeper sees it";
  // `$$` is the shell's own id, so a match shows that the admitted process became the program and
  // was not a helper in between.
  EXPECT_EQ(output->stdout_bytes, "ran as " + std::to_string(admitted) + "\n");
  EXPECT_EQ(output->code, 0);
}

TEST(HeldStart, TheProgramStartsWithDefaultSignalsAndOnlyItsStandardDescriptors) {
  platform::Runtime runtime{2};
  // An ignored signal stays ignored across exec. Without a reset in the child, SIGPIPE (13) would
  // set bit 12 and SigIgn would read 0000000000001000.
  auto previous = ::signal(SIGPIPE, SIG_IGN);  // as the application has it
  auto output = run_to_end(runtime, Command("/bin/sh")
                                        .args({"-c", "grep -E '^Sig(Blk|Ign)' /proc/self/status; ls /proc/self/fd"})
                                        .before_run([](int) {}));
  ::signal(SIGPIPE, previous);
  ASSERT_TRUE(output) << output.error();
  // The shell's own listing descriptor is the only one past the standard three.
  EXPECT_EQ(output->stdout_bytes, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n0\n1\n2\n3\n");
}

TEST(HeldStart, AMissingProgramIsAnErrorWithTheSystemTextAndLeavesNoChild) {
  platform::Runtime runtime{1};
  int admitted = 0;
  // The callback still runs for a missing program, because the lookup fails at exec, after the
  // process was admitted.
  auto started =
      Command("/nonexistent/program").before_run([&](int pid) { admitted = pid; }).spawn(runtime.executor());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "No such file or directory (os error 2)");
  ASSERT_GT(admitted, 0);
  // A zombie would make waitpid return its id and a running child would give 0; -1 means there is
  // no such child.
  EXPECT_EQ(::waitpid(admitted, nullptr, WNOHANG), -1) << "the failed child was reaped";
}

// The moment the keeper exists for: the application dies after the fork, before the hand-over.
TEST(HeldStart, AChildWhoseParentDiesWhileHeldNeverRunsTheProgram) {
  // Orphaned descendants now pass to this process, which lets it wait for the held grandchild
  // below.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  auto marker = std::filesystem::temp_directory_path() / ("held-start-" + std::to_string(::getpid()));
  std::filesystem::remove(marker);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t owner = ::fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    platform::Runtime runtime{1};
    auto started = Command("/bin/sh")
                       .args({"-c", "echo ran > '" + marker.string() + "'; exec sleep 100"})
                       .before_run([&](int pid) {
                         if (::write(report[1], &pid, sizeof pid) != sizeof pid) ::_exit(3);
                         // The callback never returns, so the hand-over cannot happen before the
                         // kill.
                         for (;;) ::pause();  // killed here
                       })
                       .spawn(runtime.executor());
    ::_exit(started ? 0 : 2);
  }
  ::close(report[1]);
  int held = 0;
  ASSERT_EQ(::read(report[0], &held, sizeof held), static_cast<ssize_t>(sizeof held));
  ::close(report[0]);
  ::kill(owner, SIGKILL);
  ::waitpid(owner, nullptr, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(held, &status, 0), held);  // ours now, as subreaper
  // The held child has to leave by itself with 127. Had the program run, the wait above would last
  // the 100 seconds of its sleep and end with 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127) << "status " << status;
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the program ran";
  std::filesystem::remove(marker);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
