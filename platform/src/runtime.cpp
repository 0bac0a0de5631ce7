/*
 * Runs coroutine tasks on a thread pool, reports to stderr those that end in an exception, and
 * shuts down once, either on request or on destruction.
 */
#include "platform/runtime.hpp"

#include <boost/asio/detached.hpp>

namespace platform {

Runtime::Runtime(std::size_t threads) : pool_(threads) {}

Runtime::~Runtime() { shutdown(); }

void Runtime::spawn(Task<void> task) {
  boost::asio::co_spawn(pool_, std::move(task), [](std::exception_ptr error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "task ended with an error: " << e.what() << std::endl;
    } catch (...) {
      std::cerr << "task ended with an unknown error" << std::endl;
    }
  });
}

void Runtime::shutdown() {
  if (stopped_) return;
  stopped_ = true;
  // Both are told to stop before either is joined, so they wind down together.
  pool_.stop();
  blocking_.stop();
  pool_.join();
  blocking_.join();
}

Task<void> sleep_for(std::chrono::steady_clock::duration duration) {
  // The timer lives in the coroutine frame, so it outlasts the wait.
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, duration);
  co_await timer.async_wait(boost::asio::use_awaitable);
}

}  // namespace platform
