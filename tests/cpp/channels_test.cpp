/*
 * Checks two ways of passing values between tasks: a watched value that can be replaced many
 * times, and a single value that many receivers can await. Plain test code starts coroutines on a
 * thread pool and gets their results back through promises and futures. The waits on those futures
 * are limited to five seconds, so a lost wake-up fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/channels.hpp"

namespace {

using platform::OneShot;
using platform::Task;
using platform::Watch;

// Runs a task on a small pool and waits for its result.
template <class T>
T run(platform::Runtime& runtime, Task<T> task) {
  std::promise<T> promise;
  auto future = promise.get_future();
  // The task and promise are passed as parameters because a coroutine keeps its parameters in its
  // frame; captures would vanish with the temporary lambda.
  runtime.spawn([](Task<T> task, std::promise<T>& promise) -> Task<void> {
    promise.set_value(co_await std::move(task));
  }(std::move(task), promise));
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) throw std::runtime_error("timed out");
  return future.get();
}

TEST(Watch, DeliversOnlyTheNewestValueAndEndsWhenClosed) {
  platform::Runtime runtime(2);
  auto [sender, receiver] = Watch<int>::create(0);
  auto reader = receiver;  // a copy starts from the same version
  EXPECT_EQ(reader.borrow(), 0);
  sender.send(1);
  sender.send(2);
  EXPECT_TRUE(run(runtime, reader.changed()));
  EXPECT_EQ(reader.borrow_and_update(), 2);  // 1 was replaced before anyone looked
  sender.close();
  // Everything sent has been seen, so closing ends the wait with false.
  EXPECT_FALSE(run(runtime, reader.changed()));
  // A copy that never marked anything as seen still sees the newer value once.
  EXPECT_TRUE(run(runtime, receiver.changed()));
}

TEST(Watch, AWaiterWakesOnSend) {
  platform::Runtime runtime(2);
  auto [sender, receiver] = Watch<std::string>::create("server_waiting");
  std::promise<std::string> seen;
  runtime.spawn([](Watch<std::string>::Receiver r, std::promise<std::string>& seen) -> Task<void> {
    if (co_await r.changed()) seen.set_value(r.borrow_and_update());
  }(receiver, seen));
  // Gives the task time to start waiting, so that the send has to wake it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sender.send("done");
  auto future = seen.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(future.get(), "done");
}

TEST(OneShot, EveryReceiverGetsACopyOrClosed) {
  platform::Runtime runtime(4);
  {
    auto [sender, receiver] = OneShot<std::string>::create();
    std::vector<std::future<std::optional<std::string>>> waiters;
    // Sized in advance, because the tasks hold references to the elements.
    std::vector<std::promise<std::optional<std::string>>> promises(3);
    for (auto& promise : promises) {
      waiters.push_back(promise.get_future());
      runtime.spawn([](OneShot<std::string>::SharedReceiver r,
                       std::promise<std::optional<std::string>>& p) -> Task<void> { p.set_value(co_await r.get()); }(
          receiver, promise));
    }
    EXPECT_TRUE(sender.send("ready"));
    // A second value is refused, and the receivers still get the first.
    EXPECT_FALSE(sender.send("again"));
    for (auto& waiter : waiters) {
      ASSERT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
      EXPECT_EQ(waiter.get(), std::optional<std::string>("ready"));
    }
    EXPECT_EQ(run(runtime, receiver.get()), std::optional<std::string>("ready"));
  }
  {
    auto pair = OneShot<int>::create();
    // This copy outlives the sender, whose destruction in the inner scope ends the wait with an
    // empty result.
    auto receiver = pair.second;
    { auto dropped = std::move(pair.first); }
    EXPECT_EQ(run(runtime, receiver.get()), std::nullopt);
  }
}

}  // namespace
