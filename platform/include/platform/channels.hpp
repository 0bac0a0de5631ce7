#pragma once
// Two small channels for tasks on the run time. Both are safe from any thread.
//
// Watch<T>: a latest-value channel. It holds one current value and a version that every send
// increases; receivers read the value and wait for a newer one. Closed when the sender is gone.
//
// OneShot<T>: one value, sent at most once, that any number of shared receivers await; each gets
// a copy, or nothing ("closed") when the sender was dropped without sending.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/runtime.hpp"

namespace platform {

namespace detail {

// Parks tasks until a condition holds; the condition is checked under the caller's mutex, so a
// wake-up between the check and the parking is never lost.
class WaitList {
 public:
  template <class Ready>
  Task<void> wait(std::mutex& mutex, Ready ready) {
    // A named initiation, not a temporary inside co_await: GCC 12 mishandles those.
    auto initiation = [this, &mutex, ready](auto handler) {
      auto shared = std::make_shared<decltype(handler)>(std::move(handler));
      std::function<void()> resume = [shared] {
        auto executor = boost::asio::get_associated_executor(*shared);
        boost::asio::post(executor, [shared] { std::move (*shared)(); });
      };
      std::unique_lock lock(mutex);
      if (ready()) {
        lock.unlock();
        resume();
      } else {
        waiting_.push_back(std::move(resume));
      }
    };
    co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(std::move(initiation),
                                                                                       boost::asio::use_awaitable);
  }

  // Call with the mutex held; wakes every parked task.
  void wake_all() {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& resume : waiting) resume();
  }

 private:
  std::vector<std::function<void()>> waiting_;
};

}  // namespace detail

template <class T>
class Watch {
  struct State {
    std::mutex mutex;
    T value;
    std::uint64_t version = 1;
    bool closed = false;
    detail::WaitList waiters;
    explicit State(T initial) : value(std::move(initial)) {}
  };

 public:
  class Receiver;

  class Sender {
   public:
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) noexcept = default;
    ~Sender() { close(); }

    void send(T value) {
      std::lock_guard lock(state_->mutex);
      state_->value = std::move(value);
      ++state_->version;
      state_->waiters.wake_all();
    }

    void close() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
      state_->waiters.wake_all();
    }

   private:
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)), seen_(1) {}

    // The current value, without marking it as seen.
    T borrow() const {
      std::lock_guard lock(state_->mutex);
      return state_->value;
    }
    // The current value, marked as seen.
    T borrow_and_update() {
      std::lock_guard lock(state_->mutex);
      seen_ = state_->version;
      return state_->value;
    }
    // Waits for a value newer than the last one marked as seen. False when the channel closed
    // with no newer value.
    Task<bool> changed() {
      auto newer_or_closed = [this] { return state_->version > seen_ || state_->closed; };
      co_await state_->waiters.wait(state_->mutex, newer_or_closed);
      std::lock_guard lock(state_->mutex);
      co_return state_->version > seen_;
    }
    bool is_closed() const {
      std::lock_guard lock(state_->mutex);
      return state_->closed;
    }

   private:
    std::shared_ptr<State> state_;
    std::uint64_t seen_;
  };

  static std::pair<Sender, Receiver> create(T initial) {
    auto state = std::make_shared<State>(std::move(initial));
    return {Sender(state), Receiver(state)};
  }
};

template <class T>
class OneShot {
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    bool settled = false;  // sent, or closed without a value
    detail::WaitList waiters;
  };

 public:
  class Sender {
   public:
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) noexcept = default;
    ~Sender() { settle(std::nullopt); }

    // Sends the one value; false when one was sent already or the sender was used up.
    bool send(T value) { return settle(std::move(value)); }

   private:
    bool settle(std::optional<T> value) {
      if (!state_) return false;
      std::lock_guard lock(state_->mutex);
      if (state_->settled) return false;
      state_->value = std::move(value);
      state_->settled = true;
      state_->waiters.wake_all();
      return true;
    }
    std::shared_ptr<State> state_;
  };

  // A copyable receiver; every copy sees the same value.
  class SharedReceiver {
   public:
    explicit SharedReceiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // The value, or nothing when the sender was dropped without sending.
    Task<std::optional<T>> get() const {
      auto settled = [this] { return state_->settled; };
      co_await state_->waiters.wait(state_->mutex, settled);
      std::lock_guard lock(state_->mutex);
      co_return state_->value;
    }
    // Without waiting: nothing when not settled yet.
    std::optional<std::optional<T>> try_get() const {
      std::lock_guard lock(state_->mutex);
      if (!state_->settled) return std::nullopt;
      return state_->value;
    }

   private:
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, SharedReceiver> create() {
    auto state = std::make_shared<State>();
    return {Sender(state), SharedReceiver(state)};
  }
};

}  // namespace platform
