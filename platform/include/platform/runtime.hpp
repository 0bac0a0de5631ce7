#pragma once
// The asynchronous run time: a fixed pool of worker threads running C++20 coroutine tasks.
// Every method is safe from any thread.

#include <cstddef>
#include <exception>
#include <functional>
#include <iostream>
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

  // Starts a task and forgets it. An exception escaping the task is printed and ends only it.
  void spawn(Task<void> task);

  // Runs a plain function on a worker.
  void post(std::function<void()> fn) { boost::asio::post(pool_, std::move(fn)); }

  // Stops accepting work and joins the workers; pending tasks are abandoned.
  void shutdown();

 private:
  boost::asio::thread_pool pool_;
  bool stopped_ = false;
};

// A pause inside a task.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace platform
