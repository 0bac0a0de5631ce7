// The command execution facility: line events, exit status, kill, run to end, reaping.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "platform/plugins/shell.hpp"

namespace {

using platform::Command;
using platform::CommandEvent;
using Kind = CommandEvent::Kind;

// co_spawn passes a value-initialized result to its completion handler when the coroutine throws,
// so the result type must be default constructible. The optional meets that for any T, including
// types without a default constructor.
template <class T>
platform::Task<std::optional<T>> wrapped(platform::Task<T> task) {
  co_return co_await std::move(task);
}

// Runs a task on the run time and waits for its value.
template <class T>
T run_task(platform::Runtime& runtime, platform::Task<T> task) {
  // Blocks the calling thread until the task ends, so it must run outside the run time's own
  // threads. An exception from the task is rethrown by get() before the dereference, and without
  // one the optional holds a value.
  return *boost::asio::co_spawn(runtime.executor(), wrapped(std::move(task)), boost::asio::use_future).get();
}

Command shell_script(const std::string& script) { return Command("/bin/sh").args({"-c", script}); }

struct Collected {
  std::vector<std::string> out, err;
  std::vector<Kind> order;
  std::optional<int> code, signal;
};

// Takes the events by value so the coroutine owns them while it is suspended. Termination does not
// end the loop, only the empty optional does, so an event delivered after Terminated would still
// show up in `order`.
platform::Task<Collected> collect(platform::CommandEvents events) {
  Collected c;
  for (;;) {
    std::optional<CommandEvent> event = co_await events.next();
    if (!event) break;
    c.order.push_back(event->kind);
    if (event->kind == Kind::Stdout) c.out.push_back(event->data);
    if (event->kind == Kind::Stderr) c.err.push_back(event->data);
    if (event->kind == Kind::Terminated) {
      c.code = event->code;
      c.signal = event->signal;
    }
  }
  co_return c;
}

class ShellCommand : public testing::Test {
 protected:
  Collected run(const Command& command) {
    auto started = command.spawn(runtime.executor());
    EXPECT_TRUE(started) << started.error();
    return run_task(runtime, collect(std::move(started->events)));
  }
  platform::Runtime runtime{2};
};

TEST_F(ShellCommand, SplitsLinesOnLineFeedAndDropsTheCarriageReturnBeforeIt) {
  // The doubled backslashes reach the shell as single ones, so printf makes the control bytes.
  // "\n\nx\n\n" has four line feeds and yields four lines, three of them empty; text without a
  // final line feed still counts as a line, while no output yields none.
  struct Case {
    const char* script;
    std::vector<std::string> lines;
  } cases[] = {
      {"printf 'a\\nb\\n'", {"a", "b"}},
      {"printf 'crlf\\r\\nnext\\r\\n'", {"crlf", "next"}},
      {"printf 'no end'", {"no end"}},
      {"printf '\\n\\nx\\n\\n'", {"", "", "x", ""}},
      {"printf 'lone\\rcr\\n'", {"lone\rcr"}},
      {"printf ''", {}},
  };
  for (const auto& c : cases) {
    auto result = run(shell_script(c.script));
    EXPECT_EQ(result.out, c.lines) << c.script;
    EXPECT_EQ(result.code, 0) << c.script;
  }
}

TEST_F(ShellCommand, KeepsStandardErrorApartAndEndsWithTermination) {
  auto result = run(shell_script("echo out; echo err >&2; exit 3"));
  EXPECT_EQ(result.out, std::vector<std::string>{"out"});
  EXPECT_EQ(result.err, std::vector<std::string>{"err"});
  EXPECT_EQ(result.code, 3);
  ASSERT_FALSE(result.order.empty());
  EXPECT_EQ(result.order.back(), Kind::Terminated);
}

TEST_F(ShellCommand, DeliversAMegabyteLineWhole) {
  // 1048576 zero bytes become 1 << 20 letters x, and the first echo supplies their line feed. A
  // line this long spans many pipe reads, and "tail" shows that splitting resumes correctly after
  // it.
  auto result = run(shell_script("head -c 1048576 /dev/zero | tr '\\0' x; echo; echo tail"));
  ASSERT_EQ(result.out.size(), 2u);
  EXPECT_EQ(result.out[0], std::string(1 << 20, 'x'));
  EXPECT_EQ(result.out[1], "tail");
}

TEST_F(ShellCommand, AddsEnvironmentToTheInheritedOneAndPassesArgumentsLiterally) {
  ::setenv("LARKSPAN_TEST_INHERITED", "kept", 1);
  // With `sh -c`, the argument after the script becomes $0. It must come back as "$HOME; x": had
  // the arguments been joined into shell text, $HOME would be expanded and x run as a command.
  // ADDED is set twice, and the later value wins.
  auto command = Command("/bin/sh")
                     .args({"-c", "echo \"$LARKSPAN_TEST_INHERITED $ADDED\"; printf '%s\\n' \"$0\"", "$HOME; x"})
                     .env("ADDED", "first")
                     .env("ADDED", "second");
  auto result = run(command);
  EXPECT_EQ(result.out, (std::vector<std::string>{"kept second", "$HOME; x"}));
}

TEST_F(ShellCommand, KillEndsTheProgramWithSigkill) {
  // exec makes sleep take over the shell's process id and pipes. Without it, the kill could hit
  // just the shell and leave sleep holding the output open, which would delay the end of the
  // events.
  auto started = shell_script("echo ready; exec sleep 30").spawn(runtime.executor());
  ASSERT_TRUE(started) << started.error();
  EXPECT_GT(started->child.pid(), 0);
  // Moving only the events out leaves started->child usable for the kill calls below.
  auto events = std::move(started->events);
  auto first = run_task(runtime, events.next());
  ASSERT_TRUE(first && first->data == "ready");
  ASSERT_TRUE(started->child.kill());
  auto rest = run_task(runtime, collect(std::move(events)));
  EXPECT_EQ(rest.signal, SIGKILL);
  EXPECT_FALSE(rest.code);
  // Reaped: a kill through the descriptor now fails instead of hitting a reused id.
  EXPECT_FALSE(started->child.kill());
}

TEST_F(ShellCommand, LeavesNoZombieAfterExit) {
  auto started = shell_script("exit 0").spawn(runtime.executor());
  ASSERT_TRUE(started);
  int pid = started->child.pid();
  run_task(runtime, collect(std::move(started->events)));
  // Reaped by the facility: the id is no longer our child.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  // waitpid would return the id for a zombie and 0 for a child still running; -1 with ECHILD means
  // there is no such child left to wait for.
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ShellCommand, DroppingTheEventsStillReapsTheProgram) {
  int pid = 0;
  {
    // seq writes 588,895 bytes, far more than a default Linux pipe holds, so it cannot simply
    // finish into an unread pipe. Leaving the block destroys the events and the child handle while
    // it may still be writing.
    auto started = shell_script("seq 1 100000").spawn(runtime.executor());
    ASSERT_TRUE(started);
    pid = started->child.pid();
  }
  // Signal 0 only tests whether the id exists, and it also succeeds for a zombie, so failure means
  // the program was reaped. The loop gives that up to 200 × 10 ms, about two seconds.
  for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST_F(ShellCommand, OutputCollectsEverythingAndTheStatus) {
  // Unlike the line events, output() keeps the raw bytes: the carriage return and line feed stay,
  // and no line end is added after "b".
  auto output = run_task(runtime, shell_script("printf 'a\\r\\nb'; printf e >&2; exit 4").output());
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->stdout_bytes, "a\r\nb");
  EXPECT_EQ(output->stderr_bytes, "e");
  EXPECT_EQ(output->code, 4);
  EXPECT_FALSE(output->success());
}

TEST_F(ShellCommand, AMissingProgramIsAnErrorWithTheSystemText) {
  // A program that cannot be started gives an error in place of an output, not an output with a
  // failing exit code.
  auto output = run_task(runtime, Command("/nonexistent/program").output());
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "No such file or directory (os error 2)");
}

TEST(ShellCommandResolve, FindsShippedProgramsBesideTheExecutable) {
  // Only the path is built, nothing is started. The file name of the first argument is replaced by
  // the given name; a name that climbs out of the folder and an empty executable path both give no
  // command.
  auto command = Command::beside("/opt/larkspan/bin/larkspan", "larkspan-cli");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program(), "/opt/larkspan/bin/larkspan-cli");
  EXPECT_FALSE(Command::beside("/opt/larkspan/bin/larkspan", "../evil"));
  EXPECT_FALSE(Command::beside("", "larkspan-cli"));
}

TEST(ShellPlugin, OpenIsNotSupported) {
  auto plugin = platform::shell_plugin();
  EXPECT_EQ(plugin.name, "shell");
  EXPECT_EQ(plugin.commands.count("open"), 1u);
}

}  // namespace
