// The event hub behind "/global/event": a bounded ring buffer of framed
// server-sent events and the subscribers' queues. Used on the I/O thread only.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

class SseHub {
 public:
  struct Subscriber {
    explicit Subscriber(boost::asio::io_context& io) : wake(io) {}
    std::deque<std::shared_ptr<const std::string>> queue;
    std::size_t queued_bytes = 0;
    boost::asio::steady_timer wake;
    bool overflow = false;
    bool closed = false;
  };

  explicit SseHub(boost::asio::io_context& io, std::size_t capacity = 20000);

  // Publishes one event item {directory, payload: {type, properties}}; answers its id.
  std::uint64_t publish(const std::optional<std::string>& directory, std::string_view type,
                        const nlohmann::json& properties);

  // Subscribes; with a Last-Event-ID still in the ring, the missed events are
  // queued first. An unknown id queues one "global.disposed" item, which makes
  // a client reload everything.
  std::shared_ptr<Subscriber> subscribe(const std::optional<std::string>& last_event_id);
  void unsubscribe(const std::shared_ptr<Subscriber>& sub);

  // Observers inside the process (the scripted agent does not need them; tests and tools may).
  using Listener = std::function<void(const std::optional<std::string>&, std::string_view, const nlohmann::json&)>;
  void add_listener(Listener l) { listeners_.push_back(std::move(l)); }

  std::size_t subscriber_count() const { return subs_.size(); }
  std::uint64_t last_id() const { return next_id_ - 1; }
  std::size_t capacity() const { return capacity_; }

  static constexpr std::size_t kMaxQueuedBytes = 256u * 1024u * 1024u;
  // The replay ring keeps at most `capacity` events and about this many bytes.
  static constexpr std::size_t kMaxRingBytes = 16u * 1024u * 1024u;

 private:
  void deliver(const std::shared_ptr<const std::string>& frame);

  boost::asio::io_context& io_;
  std::size_t capacity_;
  std::uint64_t next_id_;
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<const std::string> frame;
  };
  std::deque<Entry> ring_;
  std::size_t ring_bytes_ = 0;
  std::vector<std::shared_ptr<Subscriber>> subs_;
  std::vector<Listener> listeners_;
};

}  // namespace lk
