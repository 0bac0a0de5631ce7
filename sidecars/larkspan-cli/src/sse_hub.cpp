/*
 * Frames events as server-sent event text, keeps recent frames in a ring and fans each out to the
 * subscribers' queues. The ring, the queues and a replay share one immutable frame, so an event is
 * serialised once. A subscriber's reader sleeps on its wake timer, which deliver cancels when
 * there is something to read.
 */
#include "sse_hub.hpp"

#include "util.hpp"

#include <algorithm>

namespace lk {

// Seeding from the clock puts a later run's ids above an earlier run's, unless that run averaged
// over 1000 events per millisecond. At now_ms() 5 the first id is 5001.
SseHub::SseHub(boost::asio::io_context& io, std::size_t capacity)
    : io_(io), capacity_(capacity), next_id_(static_cast<std::uint64_t>(now_ms()) * 1000 + 1) {}

static std::shared_ptr<const std::string> make_frame(std::uint64_t id, const std::optional<std::string>& directory,
                                                     std::string_view type, const nlohmann::json& properties) {
  nlohmann::json item = nlohmann::json::object();
  if (directory) item["directory"] = *directory;
  item["payload"] = {{"type", type}, {"properties", properties}};
  std::string frame = "id: " + std::to_string(id) + "\ndata: ";
  // A compact dump escapes newlines inside strings, so the item fits on one data line.
  frame += item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  frame += "\n\n";
  return std::make_shared<const std::string>(std::move(frame));
}

std::uint64_t SseHub::publish(const std::optional<std::string>& directory, std::string_view type,
                              const nlohmann::json& properties) {
  std::uint64_t id = next_id_++;
  auto frame = make_frame(id, directory, type, properties);
  ring_.push_back(Entry{id, frame});
  ring_bytes_ += frame->size();
  // The newest frame stays even when it alone exceeds the byte limit, provided the capacity is at
  // least one.
  while (ring_.size() > capacity_ || (ring_bytes_ > kMaxRingBytes && ring_.size() > 1)) {
    ring_bytes_ -= ring_.front().frame->size();
    ring_.pop_front();
  }
  deliver(frame);
  for (auto& l : listeners_) l(directory, type, properties);
  return id;
}

void SseHub::deliver(const std::shared_ptr<const std::string>& frame) {
  for (auto& s : subs_) {
    if (s->overflow || s->closed) continue;
    bool was_empty = s->queue.empty();
    s->queue.push_back(frame);
    s->queued_bytes += frame->size();
    if (s->queued_bytes > kMaxQueuedBytes) s->overflow = true;
    // A non-empty queue has already caused a wake; overflow wakes again so that the reader notices
    // the flag.
    if (was_empty || s->overflow) s->wake.cancel();
  }
}

std::shared_ptr<SseHub::Subscriber> SseHub::subscribe(const std::optional<std::string>& last_event_id) {
  auto sub = std::make_shared<Subscriber>(io_);
  if (last_event_id && !trim(*last_event_id).empty()) {
    std::uint64_t last = 0;
    bool parsed = true;
    try {
      std::size_t pos = 0;
      last = std::stoull(trim(*last_event_id), &pos);
      parsed = pos == trim(*last_event_id).size();
    } catch (...) {
      parsed = false;
    }
    std::uint64_t oldest = ring_.empty() ? next_id_ : ring_.front().id;
    // With ids 10 to 15 in the ring, 9 replays all, 15 replays nothing, and 8 or 16 asks for a
    // reload.
    if (parsed && last + 1 >= oldest && last < next_id_) {
      auto it = std::lower_bound(ring_.begin(), ring_.end(), last + 1,
                                 [](const Entry& e, std::uint64_t v) { return e.id < v; });
      for (; it != ring_.end(); ++it) {
        sub->queue.push_back(it->frame);
        sub->queued_bytes += it->frame->size();
      }
    } else {
      // Too old (or from another run of the server): ask for a full reload.
      sub->queue.push_back(make_frame(last_id(), std::nullopt, "global.disposed", nlohmann::json::object()));
    }
  }
  subs_.push_back(sub);
  return sub;
}

void SseHub::unsubscribe(const std::shared_ptr<Subscriber>& sub) {
  sub->closed = true;
  subs_.erase(std::remove(subs_.begin(), subs_.end(), sub), subs_.end());
}

}  // namespace lk
