#include "ws_pty.hpp"

#include "app.hpp"
#include "pty.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace lk {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

using WsStream = websocket::stream<beast::tcp_stream>;
using nlohmann::json;

// The least time between two output messages of a socket while output keeps coming.
constexpr auto kGatherInterval = std::chrono::milliseconds(4);
// The largest output message to a page that acknowledges what it parsed.
constexpr std::size_t kFlowMessage = 32 * 1024;

struct Acknowledgement {
  std::uint64_t parsed;
  std::optional<std::uint64_t> window;
};

// A page's acknowledgement {"type":"ack","parsed":N} or {"type":"ack","parsed":N,"window":W};
// anything else is ignored, and so is a window that is not a whole number.
static std::optional<Acknowledgement> acknowledgement(const std::string& message) {
  auto value = json::parse(message, nullptr, false);
  if (!value.is_object() || !value.contains("type") || value["type"] != "ack") return std::nullopt;
  auto parsed = value.find("parsed");
  if (parsed == value.end() || !parsed->is_number_unsigned()) return std::nullopt;
  Acknowledgement ack{parsed->get<std::uint64_t>(), std::nullopt};
  if (auto window = value.find("window"); window != value.end() && window->is_number_unsigned())
    ack.window = window->get<std::uint64_t>();
  return ack;
}

asio::awaitable<void> serve_pty_socket(App& app, beast::tcp_stream stream, http::request<http::string_body> req,
                                       std::string pty_id) {
  auto pty = app.ptys->get(pty_id);
  if (!pty) {
    http::response<http::string_body> res{http::status::not_found, req.version()};
    res.set(http::field::content_type, "application/json");
    res.body() = R"({"name":"NotFoundError","data":{"message":"Terminal not found"}})";
    res.prepare_payload();
    co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
    co_return;
  }
  auto ws = std::make_shared<WsStream>(std::move(stream));
  ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws->set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
    res.set(http::field::server, std::string("larkspan-cli/") + kVersion);
  }));
  auto [aec] = co_await ws->async_accept(req, asio::as_tuple(asio::use_awaitable));
  if (aec) co_return;
  // The offer of flow control comes first, as a binary message, which pages that do not know it
  // ignore; a page that takes it up acknowledges what it has parsed in binary messages, keeping
  // text messages for what is typed.
  ws->binary(true);
  std::string offer = json{{"type", "flow"}, {"window", PtyManager::kFlowWindow}}.dump();
  auto [oec, on] = co_await ws->async_write(asio::buffer(offer), asio::as_tuple(asio::use_awaitable));
  if (oec) co_return;
  ws->text(true);

  auto client = app.ptys->attach(*pty);
  auto gone = std::make_shared<bool>(false);

  // Test fault: the connection is cut without a close frame, as a dropped network would.
  if (app.faults.pty_drop_after_ms > 0) {
    auto cut = std::make_shared<asio::steady_timer>(ws->get_executor());
    cut->expires_after(std::chrono::milliseconds(app.faults.pty_drop_after_ms));
    cut->async_wait([ws, cut](boost::system::error_code ec) {
      if (ec) return;
      boost::system::error_code ignore;
      beast::get_lowest_layer(*ws).socket().close(ignore);
    });
  }

  // Input: every text message goes to the terminal.
  asio::co_spawn(
      ws->get_executor(),
      [ws, pty, client, gone, &app]() -> asio::awaitable<void> {
        beast::flat_buffer buf;
        for (;;) {
          auto [ec, n] = co_await ws->async_read(buf, asio::as_tuple(asio::use_awaitable));
          if (ec) break;
          if (ws->got_text() && n > 0) app.ptys->write(*pty, beast::buffers_to_string(buf.data()));
          if (ws->got_binary()) {
            if (auto ack = acknowledgement(beast::buffers_to_string(buf.data())))
              app.ptys->acknowledged(*pty, *client, ack->parsed, ack->window);
          }
          buf.consume(buf.size());
        }
        *gone = true;
        client->wake.cancel();
      },
      asio::detached);

  // Output, starting with the replay of recent output. In a flood the PTY gives a few hundred
  // bytes per read, and a page pays for every message it gets: while output keeps coming, what
  // arrives within a few milliseconds of the last message goes out as one. Output after a pause
  // (the echo of a key) goes at once.
  asio::steady_timer gather(ws->get_executor());
  auto last_sent = std::chrono::steady_clock::time_point{};
  for (;;) {
    if (*gone) break;
    if (client->out.empty()) {
      if (client->ended) {
        co_await ws->async_close(websocket::close_code::normal, asio::as_tuple(asio::use_awaitable));
        break;
      }
      client->wake.expires_at(asio::steady_timer::time_point::max());
      co_await client->wake.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    // A page that acknowledges gets smaller messages: a message is parsed only once all of it has
    // come, and with a window in flight the page should never wait for the end of a large one.
    std::size_t most = client->flow ? kFlowMessage : 256 * 1024;
    // Gathering is for output that trickles in; a full message waiting goes at once, or the
    // interval would bound the rate.
    if (auto due = last_sent + kGatherInterval;
        !client->ended && client->queued < most && std::chrono::steady_clock::now() < due) {
      gather.expires_at(due);
      co_await gather.async_wait(asio::as_tuple(asio::use_awaitable));
      if (*gone) break;
    }
    std::string chunk;
    while (!client->out.empty() && chunk.size() < most) {
      chunk += client->out.front();
      client->out.pop_front();
    }
    app.ptys->drained(*pty, *client, chunk);
    last_sent = std::chrono::steady_clock::now();
    auto [ec, n] = co_await ws->async_write(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
    if (ec) break;
  }
  app.ptys->detach(*pty, client);
}

}  // namespace lk
