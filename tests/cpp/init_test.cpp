// The start-up command: steps streamed into the page's channel, and one answer for everyone.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "commands.hpp"
#include "init.hpp"

namespace {

using platform::Json;

// What one page has received: the step names in order of arrival, and the answer as success flag
// and value. The answer stays empty until the call is settled.
struct Call {
  std::vector<std::string> steps;
  std::optional<std::pair<bool, Json>> answer;
};

// A page whose channel messages and answers are recorded; `gone` makes every send fail.
class Page {
 public:
  // Both callbacks capture this object and may run on the app's threads, so they take the mutex,
  // and the page has to outlive its call. A gone page fails before a step is recorded.
  explicit Page(bool gone = false) {
    link_ = std::make_shared<platform::PageLink>();
    link_->settle = [this](std::uint64_t, bool ok, const Json& value) {
      std::lock_guard lock(mutex_);
      call_.answer = std::make_pair(ok, value);
      changed_.notify_all();
    };
    link_->send = [this, gone](std::uint64_t, const Json& step) -> platform::Result<void> {
      if (gone) return platform::fail("the page has gone");
      std::lock_guard lock(mutex_);
      call_.steps.push_back(step["phase"].get<std::string>());
      return platform::ok();
    };
  }

  // Returns without waiting for the answer, so several pages can have calls open at the same time.
  void start(platform::App& app) {
    app.dispatch(platform::Invocation(app, "await_initialization", Json{{"events", {{"$channel", 1}}}}, link_, 1));
  }

  // Waits up to five seconds and returns a copy made under the lock. After a timeout the copy has
  // no answer, so tests check for that before using it.
  Call wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return call_.answer.has_value(); });
    return call_;
  }

 private:
  std::shared_ptr<platform::PageLink> link_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Call call_;
};

class AwaitInitialization : public testing::Test {
 protected:
  // Builds an app with the real command handler and gives it the receiving ends of both channels.
  // The fixture keeps the senders and so plays the part of the start-up task.
  void SetUp() override {
    platform::Context context;
    context.identifier = "app.larkspan.test";
    platform::Builder builder;
    builder.invoke_handler(larkspan::invoke_handler);
    app = std::move(*builder.build(std::move(context), {}));
    // The channel begins with a value, so a caller that comes before any send already has a step
    // to report.
    auto [step_sender, step_receiver] = larkspan::InitStepChannel::create(larkspan::InitStep::ServerWaiting);
    auto [ready_sender, status] = larkspan::ServerReadyChannel::create();
    steps.emplace(std::move(step_sender));
    ready.emplace(std::move(ready_sender));
    app->manage(std::make_shared<larkspan::InitState>(larkspan::InitState{step_receiver}));
    app->manage(std::make_shared<larkspan::ServerState>(status));
  }

  // The answer goes out before the last step, so a caller that reacts to Done finds it already
  // there.
  void finish(larkspan::ServerReady answer) {
    ready->send(std::move(answer));
    steps->send(larkspan::InitStep::Done);
  }

  std::unique_ptr<platform::App> app;
  // Optional because the senders exist only after SetUp, and because a test can destroy one early
  // with reset().
  std::optional<larkspan::InitStepChannel::Sender> steps;
  std::optional<larkspan::ServerReadyChannel::Sender> ready;
};

TEST_F(AwaitInitialization, CallersBeforeTheEndSeeWaitingThenDoneAndShareTheAnswer) {
  Page first, second;
  first.start(*app);
  second.start(*app);
  // Gives both calls time to report the waiting step. If finish() came first, they would see
  // "done" in its place.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  finish(larkspan::ServerReadyData{"http://127.0.0.1:4096", std::string("pw")});
  for (Page* page : {&first, &second}) {
    Call call = page->wait();
    EXPECT_EQ(call.steps, (std::vector<std::string>{"server_waiting", "done"}));
    ASSERT_TRUE(call.answer);
    EXPECT_TRUE(call.answer->first);
    EXPECT_EQ(call.answer->second.dump(), R"({"url":"http://127.0.0.1:4096","password":"pw"})");
  }
}

TEST_F(AwaitInitialization, ACallerAfterTheEndSeesDoneTwiceAndTheSameAnswer) {
  finish(larkspan::ServerReadyData{"http://example.com", std::nullopt});
  Page late;
  late.start(*app);
  Call call = late.wait();
  // The first "done" is the current value at the time of the call; the second is the closing step,
  // which is sent even when nothing changed.
  EXPECT_EQ(call.steps, (std::vector<std::string>{"done", "done"}));
  ASSERT_TRUE(call.answer);
  EXPECT_EQ(call.answer->second.dump(), R"({"url":"http://example.com","password":null})");
}

TEST_F(AwaitInitialization, ErrorsAreAnsweredAsTheirText) {
  finish(platform::fail("Failed to spawn Ferncast Server. Logs:\n[STDERR] boom"));
  Page page;
  page.start(*app);
  Call call = page.wait();
  ASSERT_TRUE(call.answer);
  EXPECT_FALSE(call.answer->first);
  // The error travels as a bare JSON string, not wrapped in an object, with the success flag
  // false.
  EXPECT_EQ(call.answer->second, Json("Failed to spawn Ferncast Server. Logs:\n[STDERR] boom"));
}

TEST_F(AwaitInitialization, ADroppedAnswerIsFailedToGetServerStatus) {
  // Destroying the sender without a send has to release callers with an error, or they would wait
  // forever.
  ready.reset();  // the connection task ended without answering
  steps->send(larkspan::InitStep::Done);
  Page page;
  page.start(*app);
  Call call = page.wait();
  ASSERT_TRUE(call.answer);
  EXPECT_EQ(call.answer->second, Json("Failed to get server status"));
}

TEST_F(AwaitInitialization, APageGoneBeforeTheFirstStepEndsOnlyItsOwnCall) {
  Page gone(/*gone=*/true), present;
  gone.start(*app);
  present.start(*app);
  // This answer arrives before finish() is called, so the failed send itself ended the call. The
  // other page shares the same channels and must still get its full result.
  Call failed = gone.wait();
  ASSERT_TRUE(failed.answer);
  EXPECT_FALSE(failed.answer->first);
  finish(larkspan::ServerReadyData{"http://127.0.0.1:1", std::nullopt});
  Call call = present.wait();
  ASSERT_TRUE(call.answer);
  EXPECT_TRUE(call.answer->first);
}

TEST_F(AwaitInitialization, AMissingChannelIsRejectedBeforeTheBodyRuns) {
  // The link gets a settle callback and no send, since a rejected call has no step to stream.
  auto link = std::make_shared<platform::PageLink>();
  std::promise<Json> answer;
  link->settle = [&](std::uint64_t, bool, const Json& value) { answer.set_value(value); };
  // The number 5 is not a channel object, so converting the argument fails. Neither channel has
  // been finished, so an answer can come only from that check.
  app->dispatch(platform::Invocation(*app, "await_initialization", Json{{"events", 5}}, link, 1));
  auto future = answer.get_future();
  // The bounded wait turns a missing answer into a test failure; get() alone would block.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(future.get().get<std::string>().rfind("invalid args `events` for command `await_initialization`: ", 0), 0u);
}

}  // namespace
