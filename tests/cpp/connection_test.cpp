// The connection task against scripted servers and the real stand-in agent program that the
// build places beside this test binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "connection.hpp"
#include "health.hpp"
#include "job_object.hpp"
#include "platform/plugins/dialog.hpp"
#include "platform/plugins/store.hpp"
#include "settings.hpp"
#include "sidecar.hpp"
#include "support/http_stub.hpp"

namespace fs = std::filesystem;

namespace {

using larkspan::ServerReady;
using larkspan::ServerReadyChannel;
using test_support::HttpStub;

class Connection : public testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() / ("larkspan-connection-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::unsetenv("FERNCAST_PORT");
    platform::Context context;
    context.identifier = "app.larkspan.test";
    platform::Builder builder;
    auto built = builder.build(std::move(context), {});
    ASSERT_TRUE(built);
    app = std::move(*built);
    app->manage(std::make_shared<platform::StoreCollection>(home / "data"));
    app->manage(std::make_shared<larkspan::LogState>());
    app->manage(std::make_shared<larkspan::ConnectionTimings>(
        larkspan::ConnectionTimings{.startup_deadline = std::chrono::seconds(5), .poll_pause = std::chrono::milliseconds(100),
                                    .config_limit = std::chrono::seconds(5)}));
    platform::set_message_dialog_answerer(*app, [this](const platform::MessageDialogOptions& options) {
      dialogs.push_back(options);
      std::optional<std::string> answer = answers.empty() ? std::nullopt : std::optional(answers.front());
      if (!answers.empty()) answers.erase(answers.begin());
      return answer;
    });
  }

  void TearDown() override {
    if (auto* state = app->try_state<larkspan::ServerState>())
      if (auto child = state->take_child()) (void)child->kill();
    app.reset();
    fs::remove_all(home);
  }

  // Runs the connection task and returns its answer (nullopt: "closed").
  std::optional<ServerReady> connect() {
    auto [ready, status] = ServerReadyChannel::create();
    app->manage(std::make_shared<larkspan::ServerState>(status));
    std::promise<std::optional<ServerReady>> answer;
    app->spawn([](platform::App& app, ServerReadyChannel::Sender ready, ServerReadyChannel::SharedReceiver status,
                  std::promise<std::optional<ServerReady>>& answer) -> platform::Task<void> {
      co_await larkspan::setup_server_connection(app, std::move(ready), status);
      answer.set_value(co_await status.get());
    }(*app, std::move(ready), status, answer));
    auto future = answer.get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return ServerReady(platform::fail("timed out"));
    return future.get();
  }

  fs::path home;
  std::unique_ptr<platform::App> app;
  std::vector<platform::MessageDialogOptions> dialogs;
  std::vector<std::string> answers;
};

TEST_F(Connection, ASavedDefaultThatAnswersIsUsedWithItsPathAndNoPassword) {
  HttpStub remote(200);
  std::string saved = remote.url() + "/api/";
  ASSERT_TRUE(larkspan::set_default_server_url(*app, saved));
  testing::internal::CaptureStdout();
  auto answer = connect();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer && *answer) << (answer ? answer->error() : "closed");
  EXPECT_EQ((*answer)->url, saved);
  EXPECT_EQ((*answer)->password, std::nullopt);
  EXPECT_NE(out.find("Using desktop-specific custom URL: " + saved + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Attempting server connection to custom url: Some(\"" + saved + "\")\n"), std::string::npos);
  EXPECT_NE(out.find("Connected to custom server: " + saved + "\n"), std::string::npos);
  EXPECT_EQ(out.find("found in FC config"), std::string::npos);  // the configuration was not read
  EXPECT_EQ(remote.requests().at(0).rfind("GET /global/health ", 0), 0u);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(Connection, RetryAsksAgainAndStartLocalReusesARunningServer) {
  HttpStub local(200);
  ::setenv("FERNCAST_PORT", std::to_string(local.port()).c_str(), 1);
  ASSERT_TRUE(larkspan::set_default_server_url(*app, std::string("not a url")));
  answers = {"Retry", "Start Local"};
  testing::internal::CaptureStdout();
  auto answer = connect();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->url, "http://127.0.0.1:" + std::to_string(local.port()));
  EXPECT_EQ((*answer)->password, std::nullopt);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].title, "Connection Failed");
  EXPECT_EQ(dialogs[0].message,
            "Could not connect to configured server:\nnot a url\n\nWould you like to retry or start a local server instead?");
  EXPECT_EQ(dialogs[0].buttons, std::make_pair(std::string("Retry"), std::string("Start Local")));
  std::size_t first = out.find("Checking health for not a url\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("Checking health for", first + 1), std::string::npos);
  EXPECT_NE(out.find("Health check OK, using existing server\n"), std::string::npos);
}

TEST_F(Connection, AServerAnswering401IsNotReusedAndANewOneIsStartedOnThatPort) {
  HttpStub guarded(401);
  ::setenv("FERNCAST_PORT", std::to_string(guarded.port()).c_str(), 1);
  testing::internal::CaptureStdout();
  auto answer = connect();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer);
  // The stand-in cannot bind the stub's port, so it never becomes healthy.
  ASSERT_FALSE(*answer);
  EXPECT_EQ(answer->error().rfind("Failed to spawn Ferncast Server. Logs:\n", 0), 0u) << answer->error();
  EXPECT_NE(out.find("spawning sidecar on port " + std::to_string(guarded.port())), std::string::npos) << out;
}

TEST_F(Connection, AStartedServerIsSupervisedUntilHealthy) {
  ::setenv("LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS", "1", 1);
  testing::internal::CaptureStdout();
  auto answer = connect();
  std::string out = testing::internal::GetCapturedStdout();
  ::unsetenv("LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS");
  ASSERT_TRUE(answer && *answer) << (answer ? answer->error() : "closed") << out;
  ASSERT_TRUE((*answer)->password);
  EXPECT_EQ((*answer)->password->size(), 36u);
  EXPECT_EQ((*answer)->url.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(out.find(*(*answer)->password), std::string::npos) << "the password was printed";
  auto spawned = out.find("Spawning new local server\n");
  auto ready = out.find("Server ready after ");
  auto ok = out.find("CLI health check OK\n");
  EXPECT_NE(spawned, std::string::npos);
  EXPECT_LT(spawned, ready);
  EXPECT_LT(ready, ok);
  auto child = app->state<larkspan::ServerState>().take_child();
  ASSERT_TRUE(child);
  EXPECT_TRUE(larkspan::check_health((*answer)->url, (*answer)->password));
  (void)child->kill();
}

TEST_F(Connection, AServerThatNeverBecomesHealthyIsKilledAndItsNewestLogIsTheAnswer) {
  ::setenv("LARKSPAN_STANDIN_HANG_AFTER_LINES", "250", 1);
  testing::internal::CaptureStdout();
  auto answer = connect();
  (void)testing::internal::GetCapturedStdout();
  ::unsetenv("LARKSPAN_STANDIN_HANG_AFTER_LINES");
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  const std::string prefix = "Failed to spawn Ferncast Server. Logs:\n";
  ASSERT_EQ(answer->error().rfind(prefix, 0), 0u);
  std::string log = answer->error().substr(prefix.size());
  std::size_t entries = 0;
  for (const char* prefix : {"[STDOUT] ", "[STDERR] "})
    for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) ++entries;
  EXPECT_EQ(entries, 200u);
  EXPECT_EQ(app->state<larkspan::ServerState>().take_child(), std::nullopt);
}

}  // namespace
