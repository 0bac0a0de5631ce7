#pragma once
// A command invocation from a page, its reply, and the callback channels a page passes as
// arguments. Every invocation settles exactly once: a reply dropped without an answer rejects
// the page's call. Everything here is safe from any thread.

#include <atomic>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/json_reader.hpp"
#include "platform/result.hpp"

namespace platform {

class App;

namespace detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
}  // namespace detail

// Where a page's answers go. The web-view transport implements it; tests use lambdas.
struct PageLink {
  // Settles the page's pending call `call_id`.
  std::function<void(std::uint64_t call_id, bool ok, const Json& value)> settle;
  // Delivers one message into channel `channel_id`; fails when the page has gone.
  std::function<Result<void>(std::uint64_t channel_id, const Json& message)> send;
  std::string webview_label;
};

class Channel {
 public:
  Channel(std::shared_ptr<const PageLink> link, std::uint64_t id) : link_(std::move(link)), id_(id) {}
  std::uint64_t id() const { return id_; }
  Result<void> send(const Json& message) const { return link_->send(id_, message); }

 private:
  std::shared_ptr<const PageLink> link_;
  std::uint64_t id_;
};

class Invocation {
 public:
  Invocation(App& app, std::string command, Json payload, std::shared_ptr<const PageLink> link,
             std::uint64_t call_id);

  const std::string& command() const { return command_; }
  const Json& payload() const { return *payload_; }
  const std::string& webview_label() const { return link_->webview_label; }
  App& app() const { return *app_; }

  // Reads argument `key` of the payload. A wrong or missing value is the rejection text
  // "invalid args `key` for command `name`: reader error".
  template <class T>
  Result<T> arg(const std::string& key) const {
    auto it = payload_->find(key);
    if (it == payload_->end()) {
      if constexpr (detail::is_optional<T>) return T{};
      return invalid_args(key, "missing required key " + key);
    }
    auto value = read_json<T>(*it);
    if (!value) return invalid_args(key, value.error());
    return value;
  }

  // A callback channel passed as argument `key` ({"$channel": id}).
  Result<Channel> channel_arg(const std::string& key) const;

  void resolve(Json value) const { reply_->settle(true, std::move(value)); }
  void reject(std::string message) const { reply_->settle(false, Json(std::move(message))); }
  void settle(Result<Json> result) const {
    if (result) resolve(std::move(*result));
    else reject(result.error());
  }

 private:
  Error invalid_args(const std::string& key, const std::string& reason) const {
    return fail("invalid args `" + key + "` for command `" + command_ + "`: " + reason);
  }

  struct Reply {
    Reply(std::shared_ptr<const PageLink> link, std::uint64_t call_id, std::string command)
        : link(std::move(link)), call_id(call_id), command(std::move(command)) {}
    ~Reply();
    void settle(bool ok, Json value);
    std::shared_ptr<const PageLink> link;
    std::uint64_t call_id;
    std::string command;
    std::atomic<bool> settled{false};
  };

  App* app_;
  std::string command_;
  std::shared_ptr<const Json> payload_;
  std::shared_ptr<const PageLink> link_;
  std::shared_ptr<Reply> reply_;
};

}  // namespace platform
