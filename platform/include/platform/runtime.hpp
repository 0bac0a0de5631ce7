#pragma once
// The asynchronous run time: a fixed pool of worker threads running C++20 coroutine tasks.
// Every method is safe from any thread.

#include <cstddef>
#include <exception>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace platform {

template <class T = void>
using Task = boost::asio::awaitable<T>;

class Runtime {
 public:
  explicit Runtime(std::size_t threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::thread_pool::executor_type executor() { return pool_.get_executor(); }
  // Threads for calls that block (a synchronous HTTP request, a file save): keeps them off the
  // workers that run tasks.
  boost::asio::thread_pool::executor_type blocking_executor() { return blocking_.get_executor(); }

  // Starts a task and forgets it. An exception escaping the task is printed and ends only it.
  void spawn(Task<void> task);

  // Runs a plain function on a worker.
  void post(std::function<void()> fn) { boost::asio::post(pool_, std::move(fn)); }

  // Stops accepting work and joins the workers; pending tasks are abandoned.
  void shutdown();

 private:
  boost::asio::thread_pool pool_;
  boost::asio::thread_pool blocking_{4};
  bool stopped_ = false;
};

// Runs a blocking function on the run time's blocking threads and resumes the calling task on
// its own executor with the result.
template <class F>
auto run_blocking(Runtime& runtime, F fn) -> Task<std::invoke_result_t<F>> {
  auto home = co_await boost::asio::this_coro::executor;
  co_await boost::asio::post(runtime.blocking_executor(), boost::asio::use_awaitable);
  if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
    fn();
    co_await boost::asio::post(home, boost::asio::use_awaitable);
  } else {
    auto result = fn();
    co_await boost::asio::post(home, boost::asio::use_awaitable);
    co_return result;
  }
}

// Ends the running task (only it) with a fixed message, which the run time prints. The task's
// one-shot senders are dropped with it, so their receivers see "closed".
struct TaskFatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] inline void task_fatal(const std::string& message) { throw TaskFatal(message); }

// A pause inside a task.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace platform
