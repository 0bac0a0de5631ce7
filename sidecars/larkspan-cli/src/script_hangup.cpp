#include "script_hangup.hpp"

#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "app.hpp"
#include "scripted_agent.hpp"
#include "util.hpp"

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;

// Long enough for the user message's event to reach a client on loopback before the cut.
constexpr auto kPublishGrace = std::chrono::milliseconds(300);

bool prompt_hangs_up(const json& body) {
  if (!body.is_object() || !body.contains("parts") || !body["parts"].is_array()) return false;
  for (const auto& part : body["parts"]) {
    if (!part.is_object() || part.value("type", std::string()) != "text" || part.value("synthetic", false)) continue;
    if (has_word(part.value("text", std::string()), "hangup")) return true;
  }
  return false;
}

asio::awaitable<Response> submit_and_hang_up(App& app, const std::string& session_id, json body) {
  app.require_session(session_id);
  // The turn outlives the request: it publishes the user message at once and runs to its end.
  asio::co_spawn(
      app.io,
      [&app, session_id, body]() -> asio::awaitable<void> {
        co_await app.agent->submit(session_id, body, ScriptedAgent::Kind::Prompt);
      },
      asio::detached);
  asio::steady_timer grace(app.io);
  grace.expires_after(kPublishGrace);
  co_await grace.async_wait(asio::as_tuple(asio::use_awaitable));
  Response cut;
  cut.hang_up = true;
  co_return cut;
}

}  // namespace lk
