// The agent server's command, the echo and bounded log of its output, and its kill.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "platform/app.hpp"
#include "sidecar.hpp"

namespace {

using larkspan::LogState;
using platform::Command;

// Pieces are appended without a separator, so the lines "a" and "b" read as "ab". The callbacks
// from echo() hold `this`, so the object must stay in place until forwarding has ended.
struct Captured {
  std::string out, err;
  larkspan::OutputEcho echo() {
    return {[this](std::string_view t) { out += t; }, [this](std::string_view t) { err += t; }, [] {}};
  }
};

// Runs `script` as the server would run, forwarding its output into `log` and `captured`.
void forward(const std::string& script, LogState& log, Captured& captured) {
  // The run time lives only for this call, and get() waits until forwarding is done, so callers
  // can read the log and the captured text without locking. A failed ASSERT here leaves this
  // function, not the calling test.
  platform::Runtime runtime(2);
  auto started = Command("/bin/sh").args({"-c", script}).spawn(runtime.executor());
  ASSERT_TRUE(started) << started.error();
  boost::asio::co_spawn(runtime.executor(),
                        larkspan::forward_sidecar_output(std::move(started->events), log, captured.echo()),
                        boost::asio::use_future)
      .get();
}

TEST(SidecarOutput, EchoesWithoutLineEndsAndKeepsPrefixedEntries) {
  LogState log;
  Captured captured;
  // Standard output and standard error are separate pipes with no order between them. The pause
  // lets "a" and "b" arrive first, which the fixed entry order below depends on.
  forward("printf 'a\\nb\\n'; sleep 0.1; printf 'c\\n' >&2", log, captured);
  EXPECT_EQ(captured.out, "ab");
  EXPECT_EQ(captured.err, "c");
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"[STDOUT] a", "[STDOUT] b", "[STDERR] c"}));
}

TEST(SidecarOutput, KeepsOnlyTheLast200Entries) {
  LogState log;
  Captured captured;
  // One line more than the log keeps: adding entry 201 pushes out "1", so the oldest left is "2".
  forward("seq 1 201", log, captured);
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries.front(), "[STDOUT] 2");
  EXPECT_EQ(entries.back(), "[STDOUT] 201");
}

TEST(SidecarOutput, ReplacesInvalidUtf8InEchoAndLog) {
  LogState log;
  Captured captured;
  // Octal 377 is the byte 0xFF, which never occurs in UTF-8. It becomes U+FFFD, encoded as EF BF
  // BD, while the valid bytes around it stay.
  forward("printf 'x\\377y\\n' >&2", log, captured);
  EXPECT_EQ(captured.err, "x\xEF\xBF\xBDy");
  EXPECT_EQ(log.entries(), std::vector<std::string>{"[STDERR] x\xEF\xBF\xBDy"});
}

TEST(SidecarCommand, SplitsArgumentsAtRunsOfWhiteSpaceAndAddsTheEnvironmentInOrder) {
  EXPECT_EQ(larkspan::split_whitespace("debug  config"), (std::vector<std::string>{"debug", "config"}));
  EXPECT_EQ(larkspan::split_whitespace(" \t serve\n--port  7 "), (std::vector<std::string>{"serve", "--port", "7"}));
  EXPECT_TRUE(larkspan::split_whitespace("   ").empty());
  auto command = larkspan::sidecar_command_for(Command("/bin/larkspan-cli"), {"debug", "config"}, "/data/app.id");
  EXPECT_EQ(command.arguments(), (std::vector<std::string>{"debug", "config"}));
  using Env = std::vector<std::pair<std::string, std::string>>;
  // Comparing vectors of pairs checks the order as well as the values. The state folder is the
  // third argument, passed through unchanged.
  EXPECT_EQ(command.added_env(), (Env{{"FERNCAST_EXPERIMENTAL_ICON_DISCOVERY", "true"},
                                      {"FERNCAST_EXPERIMENTAL_FILEWATCHER", "true"},
                                      {"FERNCAST_CLIENT", "desktop"},
                                      {"XDG_STATE_HOME", "/data/app.id"}}));
}

class KillSidecar : public testing::Test {
 protected:
  // The application is built without a ServerState. Each test decides whether to manage one, which
  // lets the last test cover its absence.
  void SetUp() override {
    platform::Context context;
    context.version = "1.1.53";
    context.identifier = "app.larkspan.test";
    auto built = platform::Builder().build(std::move(context), {});
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
  }
  // The printed line is what tells the three outcomes apart: a child was killed, the state holds
  // no child, or no state is managed at all.
  std::string kill_output() {
    testing::internal::CaptureStdout();
    larkspan::kill_sidecar(*app);
    return testing::internal::GetCapturedStdout();
  }
  std::unique_ptr<platform::App> app;
};

TEST_F(KillSidecar, KillsTheStartedServerOnce) {
  app->manage(std::make_shared<larkspan::ServerState>(larkspan::ServerReadyChannel::create().second));
  auto started = Command("/bin/sleep").arg("30").spawn(app->runtime().executor());
  ASSERT_TRUE(started);
  // The first kill takes the child out of the state, so the second call finds none and reports the
  // same text as for a server that was never started.
  app->state<larkspan::ServerState>().set_child(started->child);
  EXPECT_EQ(kill_output(), "Killed server\n");
  EXPECT_EQ(kill_output(), "Server state missing\n");
  // Reading to the end of the events keeps the final one, whose signal proves that the process
  // died from the kill and not by sleeping out its 30 seconds.
  std::optional<platform::CommandEvent> last;
  for (;;) {
    auto event = boost::asio::co_spawn(app->runtime().executor(), started->events.next(), boost::asio::use_future).get();
    if (!event) break;
    last = event;
  }
  ASSERT_TRUE(last);
  EXPECT_EQ(last->signal, SIGKILL);
}

TEST_F(KillSidecar, WithoutAStartedServerKillsNothing) {
  app->manage(std::make_shared<larkspan::ServerState>(larkspan::ServerReadyChannel::create().second));
  EXPECT_EQ(kill_output(), "Server state missing\n");
}

TEST_F(KillSidecar, BeforeTheServerStateExistsSaysSo) { EXPECT_EQ(kill_output(), "Server not running\n"); }

}  // namespace
