/*
 * Wraps a page's command call so that it is answered at most once, whether the handler runs at
 * once or as a coroutine. Copies of an Invocation share one Reply, whose destructor sends an error
 * if nobody answered.
 */
#include "platform/invoke.hpp"

#include "platform/app.hpp"
#include "platform/plugin.hpp"

namespace platform {

Invocation::Invocation(App& app, std::string command, Json payload,
                       std::shared_ptr<const PageLink> link, std::uint64_t call_id)
    : app_(&app),
      command_(std::move(command)),
      payload_(std::make_shared<const Json>(payload.is_object() ? std::move(payload) : Json::object())),
      link_(std::move(link)),
      reply_(std::make_shared<Reply>(link_, call_id, command_)) {}

Invocation::Reply::~Reply() {
  // A handler that dropped its invocation still answers the page.
  if (!settled.load()) settle(false, Json("command " + command + " ended without an answer"));
}

void Invocation::Reply::settle(bool ok, Json value) {
  // The exchange lets one caller through even when several threads race; later answers are
  // dropped.
  if (settled.exchange(true)) return;
  if (link && link->settle) link->settle(call_id, ok, value);
}

Result<Channel> Invocation::channel_arg(const std::string& key) const {
  auto it = payload_->find(key);
  if (it == payload_->end()) return invalid_args(key, "missing required key " + key);
  const Json& value = *it;
  // Accepts {"$channel": 7} as channel 7. The empty error is a placeholder, replaced below by a
  // message describing the value.
  auto id = value.is_object() && value.contains("$channel") ? read_json<std::uint64_t>(value["$channel"])
                                                           : Result<std::uint64_t>(fail(""));
  if (!id) return invalid_args(key, invalid_type(value, "a callback channel").message);
  return Channel(link_, *id);
}

CommandFn immediate(std::function<Result<Json>(const Invocation&)> fn) {
  return [fn = std::move(fn)](Invocation invocation) { invocation.settle(fn(invocation)); };
}

CommandFn asynchronous(std::function<Task<Result<Json>>(Invocation)> fn) {
  return [fn](Invocation invocation) {
    App& app = invocation.app();
    // Passed as parameters, fn and invocation are kept in the coroutine frame; captures would die
    // with the temporary lambda.
    app.spawn([](std::function<Task<Result<Json>>(Invocation)> fn, Invocation invocation) -> Task<void> {
      try {
        invocation.settle(co_await fn(invocation));
      } catch (const std::exception& e) {
        invocation.reject(e.what());
      }
    }(fn, std::move(invocation)));
  };
}

}  // namespace platform
