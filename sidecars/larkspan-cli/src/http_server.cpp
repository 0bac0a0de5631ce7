/*
 * Accepts TCP connections and answers HTTP requests on them, one coroutine per connection.
 * listen() must bind before start() launches an accept loop per acceptor; each accepted socket
 * then runs session(), which reads a request head, checks credentials and size, reads the body and
 * picks an answer. Ordinary requests go through the router and can keep the connection for the
 * next one, while the event stream and a pty socket take the connection over and session() returns
 * after them. stop() only closes the acceptors, so running sessions go on.
 */
#include "http_server.hpp"

#include "app.hpp"
#include "cors.hpp"
#include "router.hpp"
#include "util.hpp"
#include "ws_pty.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <array>
#include <cerrno>
#include <iostream>
#include <sys/socket.h>

namespace lk {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The peek leaves the byte in place for the next parser read. A peer that has only shut down its
// sending side also reads as 0 and counts as closed.
bool peer_closed(int fd) {
  char byte;
  auto n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return false;  // a next request waits behind this one
  if (n == 0) return true;
  return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

void HttpServer::listen(const std::string& host, unsigned short port) {
  boost::system::error_code ec;
  std::vector<tcp::endpoint> endpoints;
  auto addr = asio::ip::make_address(host, ec);
  if (!ec) {
    endpoints.emplace_back(addr, port);
  } else {
    tcp::resolver resolver(app_.io);
    auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
    if (ec) throw std::runtime_error("cannot resolve host " + host + ": " + ec.message());
    for (auto& r : results) endpoints.push_back(r.endpoint());
  }
  if (endpoints.empty()) throw std::runtime_error("no address for host " + host);
  // "localhost" may resolve to both loopback addresses; all of them on one port.
  for (auto ep : endpoints) {
    // With port 0 the first bind lets the system choose, and the later addresses follow it: if the
    // first got 40123, the second asks for 40123 too.
    if (port_ != 0) ep.port(port_);
    auto acc = std::make_unique<tcp::acceptor>(app_.io);
    acc->open(ep.protocol(), ec);
    if (ec) throw std::runtime_error("cannot open a socket for " + host + ": " + ec.message());
    acc->set_option(tcp::acceptor::reuse_address(true), ec);
    // Without this an IPv6 socket may also claim the IPv4 side of the port, and the bind of the
    // IPv4 address could then fail.
    if (ep.address().is_v6()) acc->set_option(asio::ip::v6_only(true), ec);
    acc->bind(ep, ec);
    if (ec) {
      if (acceptors_.empty())
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
      continue;  // a second address of the same name is optional
    }
    acc->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    if (port_ == 0) port_ = acc->local_endpoint().port();
    acceptors_.push_back(std::move(acc));
  }
}

void HttpServer::stop() {
  // Closing completes the pending accept with operation_aborted, which ends accept_loop(). The
  // acceptors stay in the vector because those loops still hold references to them.
  for (auto& a : acceptors_) {
    boost::system::error_code ec;
    a->close(ec);
  }
}

static std::string hex(std::size_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%zx", n);
  return buf;
}

// "/global/event": chunked server-sent events.
static asio::awaitable<void> serve_events(App& app, beast::tcp_stream& stream, const Request& r,
                                          const std::string& origin, unsigned version) {
  // The watcher coroutine below shares the socket, so it moves out of the stream into a
  // shared_ptr. The stream's timeouts no longer apply, and the caller must not use the stream
  // afterwards.
  auto sock = std::make_shared<tcp::socket>(stream.release_socket());
  auto sub = app.hub.subscribe(r.header("last-event-id"));
  std::string head = version >= 11 ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.0 200 OK\r\n";
  head += "Content-Type: text/event-stream\r\nCache-Control: no-cache\r\nX-Accel-Buffering: no\r\n";
  head += std::string("Server: larkspan-cli/") + kVersion + "\r\n";
  for (auto& [k, v] : cors_headers(origin)) head += k + ": " + v + "\r\n";
  // The version is major times ten plus minor, so 11 is HTTP/1.1. HTTP/1.0 has no chunks, and
  // there the end of the body is the close of the connection.
  bool chunked = version >= 11;
  head += chunked ? "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  auto frame_bytes = [&](const std::string& body) {
    return chunked ? hex(body.size()) + "\r\n" + body + "\r\n" : body;
  };
  // A line that starts with a colon is a comment to event-stream clients. Sending one with the
  // head gives the client its first body bytes at once; when chunked, its 13 bytes go out as "d",
  // CRLF, the text, CRLF.
  std::string first = head + frame_bytes(": connected\n\n");
  auto [ec0, n0] = co_await asio::async_write(*sock, asio::buffer(first), asio::as_tuple(asio::use_awaitable));
  if (ec0) {
    app.hub.unsubscribe(sub);
    co_return;
  }

  // Notice a client that goes away even while nothing is sent.
  auto gone = std::make_shared<bool>(false);
  // The watcher can outlive serve_events(), so it holds shared pointers and no references to
  // locals. What the client sends is read and dropped; a read error or the end of the stream ends
  // it.
  asio::co_spawn(
      sock->get_executor(),
      [sock, sub, gone]() -> asio::awaitable<void> {
        char buf[512];
        for (;;) {
          auto [ec, n] = co_await sock->async_read_some(asio::buffer(buf), asio::as_tuple(asio::use_awaitable));
          if (ec) break;
        }
        *gone = true;
        // Ends the sender's wait at once, so it sees gone without waiting for the next heartbeat.
        sub->wake.cancel();
      },
      asio::detached);

  // A negative value turns dropping off. With 3, the stream closes after the third event; with 0,
  // it closes when the first event is queued, before sending it.
  const long long drop_after = app.faults.drop_events_after;
  long long sent_events = 0;
  auto next_heartbeat = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::shared_ptr<const std::string>> batch;
  std::vector<asio::const_buffer> bufs;
  for (;;) {
    if (*gone || sub->overflow) break;
    if (sub->queue.empty()) {
      // The one timer has two meanings: running out means a heartbeat is due, being cancelled
      // means there is something to look at, so the loop starts again and checks gone, overflow
      // and the queue.
      sub->wake.expires_at(next_heartbeat);
      auto [ec] = co_await sub->wake.async_wait(asio::as_tuple(asio::use_awaitable));
      if (!ec && !*gone) {
        std::string hb = frame_bytes(": heartbeat\n\n");
        auto [wec, wn] = co_await asio::async_write(*sock, asio::buffer(hb), asio::as_tuple(asio::use_awaitable));
        if (wec) break;
        next_heartbeat = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      }
      continue;
    }
    batch.clear();
    std::size_t bytes = 0;
    bool drop = false;
    // Up to 8192 waiting frames go out in one write and one chunk. batch owns them while the write
    // runs, since bufs only points at their bytes.
    while (!sub->queue.empty() && batch.size() < 8192) {
      if (drop_after >= 0 && sent_events >= drop_after) {
        drop = true;
        break;
      }
      auto f = std::move(sub->queue.front());
      sub->queue.pop_front();
      sub->queued_bytes -= f->size();
      bytes += f->size();
      ++sent_events;
      batch.push_back(std::move(f));
    }
    if (!batch.empty()) {
      bufs.clear();
      // One size covers the whole batch: frames of 100 and 156 bytes make 256, written in hex as
      // "100". The string must live until the write ends, as the buffer refers to it.
      std::string chunk_head = hex(bytes) + "\r\n";
      if (chunked) bufs.push_back(asio::buffer(chunk_head));
      for (auto& f : batch) bufs.push_back(asio::buffer(*f));
      if (chunked) bufs.push_back(asio::buffer("\r\n", 2));
      auto [wec, wn] = co_await asio::async_write(*sock, bufs, asio::as_tuple(asio::use_awaitable));
      if (wec) break;
      next_heartbeat = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }
    if (drop || (drop_after >= 0 && sent_events >= drop_after)) break;
  }
  app.hub.unsubscribe(sub);
  boost::system::error_code ignore;
  // Closing also fails the watcher's pending read, so that coroutine ends and lets go of the
  // socket.
  sock->shutdown(tcp::socket::shutdown_both, ignore);
  sock->close(ignore);
}

// set() replaces a field of the same name, so the order gives the precedence: the response's own
// headers override the defaults, and extra overrides both.
static void apply_headers(http::response<http::string_body>& res, const Response& r,
                          const std::vector<std::pair<std::string, std::string>>& extra) {
  res.set(http::field::server, std::string("larkspan-cli/") + kVersion);
  if (!r.body.empty() || r.status != 204) res.set(http::field::content_type, r.content_type);
  for (auto& [k, v] : r.headers) res.set(k, v);
  for (auto& [k, v] : extra) res.set(k, v);
}

// The largest request body taken; larger ones are answered 413 without being read.
constexpr std::uint64_t kBodyLimit = 16u * 1024u * 1024u;

// An answer sent before the request's body was read: the connection cannot go on, since the unread
// body stands where the next request would. What the client still sends is discarded for a moment
// (never held), so that closing does not reset the connection before the client reads the answer.
static asio::awaitable<void> answer_early_and_close(beast::tcp_stream& stream, unsigned version,
                                                    const std::string& origin, Response res,
                                                    std::vector<std::pair<std::string, std::string>> extra) {
  http::response<http::string_body> out{static_cast<http::status>(res.status), version};
  for (auto& [k, v] : cors_headers(origin)) extra.emplace_back(k, v);
  apply_headers(out, res, extra);
  out.body() = std::move(res.body);
  // Tells the client that the connection closes. prepare_payload() comes after the body is in
  // place because it derives Content-Length from it.
  out.keep_alive(false);
  out.prepare_payload();
  stream.expires_after(std::chrono::seconds(10));
  auto [wec, wn] = co_await http::async_write(stream, out, asio::as_tuple(asio::use_awaitable));
  boost::system::error_code ignore;
  // Only the sending side closes here: the client sees the end of the answer while its own bytes
  // can still be read.
  stream.socket().shutdown(tcp::socket::shutdown_send, ignore);
  if (!wec) {
    // Set once outside the loop, so the draining takes two seconds at most, however steadily the
    // client sends.
    stream.expires_after(std::chrono::seconds(2));
    std::array<char, 16 * 1024> sink;
    for (;;) {
      auto [rec, rn] = co_await stream.async_read_some(asio::buffer(sink), asio::as_tuple(asio::use_awaitable));
      if (rec) break;
    }
  }
  stream.socket().close(ignore);
}

static Response unauthorized() { return Response::error(401, "Unauthorized", "Authentication required"); }

static Response too_large() {
  return Response::error(413, "PayloadTooLarge", "The request body is larger than 16 MiB");
}

static const std::pair<std::string, std::string> kChallenge{"WWW-Authenticate",
                                                            "Basic realm=\"larkspan-cli\", charset=\"UTF-8\""};

static asio::awaitable<void> session(App& app, tcp::socket socket) {
  beast::tcp_stream stream(std::move(socket));
  // Kept across requests, because a read can already hold the start of the next one.
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    // No limit while the head is read (the parser would fail a large Content-Length before the
    // credentials are seen); the limit is set before any of the body is read.
    parser.body_limit(boost::none);
    parser.header_limit(64u * 1024u);
    // This one deadline covers the idle wait for a request, its head and its body.
    stream.expires_after(std::chrono::seconds(600));
    // The head first: credentials and the announced size are checked before a byte of the body.
    auto [hec, hn] = co_await http::async_read_header(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
    if (hec) break;
    {
      const auto& head = parser.get();
      std::string origin(head[http::field::origin]);
      auto authorization = head.find(http::field::authorization);
      bool authorized = app.auth.check(authorization == head.end() ? std::nullopt
                                                                   : std::optional<std::string_view>(authorization->value()));
      // A request without a body is done after its head and gets its 401 further down, where the
      // connection can be kept. OPTIONS passes because browsers send preflights without
      // credentials.
      if (!parser.is_done() && head.method() != http::verb::options && !authorized) {
        std::vector<std::pair<std::string, std::string>> challenge{kChallenge};
        co_await answer_early_and_close(stream, head.version(), origin, unauthorized(), std::move(challenge));
        co_return;
      }
      if (parser.content_length() && *parser.content_length() > kBodyLimit) {
        co_await answer_early_and_close(stream, head.version(), origin, too_large(), {});
        co_return;
      }
    }
    parser.body_limit(kBodyLimit);
    auto [ec, n] = co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
    if (ec == http::error::body_limit) {
      // A body without a length that grew past the limit.
      const auto& head = parser.get();
      co_await answer_early_and_close(stream, head.version(), std::string(head[http::field::origin]), too_large(), {});
      co_return;
    }
    if (ec) break;
    auto req = parser.release();
    // A handler may take as long as it needs; a new deadline is set before the answer is written.
    stream.expires_never();
    auto t0 = std::chrono::steady_clock::now();

    Request r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    parse_target(r);
    for (auto& f : req) r.headers[to_lower(f.name_string())] = std::string(f.value());
    r.body = std::move(req.body());
    // Refers to the stream of this coroutine, so it must not be called after the session has
    // ended.
    r.client_gone = [&stream] { return peer_closed(stream.socket().native_handle()); };
    std::string origin = r.header("origin").value_or("");

    Response res;
    std::vector<std::pair<std::string, std::string>> extra;
    bool upgrade = beast::websocket::is_upgrade(req);

    if (req.method() == http::verb::options) {
      bool ok = false;
      extra = preflight_headers(origin, r.header("access-control-request-headers").value_or(""), ok);
      res.status = ok || origin.empty() ? 204 : 403;
      res.body.clear();
      if (origin.empty()) extra.emplace_back("Allow", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    } else if (!app.auth.check(r.header("authorization"))) {
      res = unauthorized();
      extra = cors_headers(origin);
      extra.push_back(kChallenge);
    } else if (upgrade && !origin.empty() && !origin_allowed(origin)) {
      // A page of another site must not drive a shell with the credentials its browser holds.
      res = Response::error(403, "Forbidden", "Sockets are not opened for the origin " + origin);
    } else if (upgrade) {
      if (r.segments.size() == 3 && r.segments[0] == "pty" && r.segments[2] == "connect" && req.method() == http::verb::get) {
        // The stream and the request are moved away, so nothing below may run after this.
        co_await serve_pty_socket(app, std::move(stream), std::move(req), r.segments[1]);
        co_return;
      }
      res = Response::error(404, "NotFoundError", "No socket at " + r.path);
    } else if (req.method() == http::verb::get && r.segments.size() == 2 && r.segments[0] == "global" &&
               r.segments[1] == "event") {
      if (app.faults.fails("global.event")) {
        res = Response::error(500, "InjectedError", app.faults.fail_message);
      } else {
        co_await serve_events(app, stream, r, origin, req.version());
        co_return;
      }
    } else {
      bool path_known = false;
      const Route* route = app.router.match(r.method, r.segments, r.params, path_known);
      if (!route) {
        res = path_known ? Response::error(405, "MethodNotAllowed", r.method + " is not allowed on " + r.path)
                         : Response::error(404, "NotFoundError", "No route for " + r.method + " " + r.path);
      } else {
        r.op = route->op;
        r.directory = app.directory_of(r);
        if (app.faults.delays(r.op)) {
          asio::steady_timer t(app.io);
          t.expires_after(std::chrono::milliseconds(app.faults.delay_ms));
          co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
        }
        if (app.faults.fails(r.op, r.directory)) {
          res = Response::error(500, "InjectedError", app.faults.fail_message);
        } else if (app.faults.answers_false(r.op)) {
          res = Response::json(false);
        } else {
          try {
            // An exception ends here as an answer; if it left the coroutine, the detached session
            // would end and the client would get nothing. HttpError keeps its own status, other
            // standard exceptions become 500.
            res = co_await route->handler(r);
          } catch (const HttpError& e) {
            res = Response::error(e.status, e.name, e.what());
          } catch (const std::exception& e) {
            res = Response::error(500, "UnknownError", e.what());
          }
        }
      }
      extra = cors_headers(origin);
    }

    if (res.hang_up) {
      beast::error_code ignore;
      stream.socket().shutdown(tcp::socket::shutdown_both, ignore);
      stream.socket().close(ignore);
      co_return;
    }
    http::response<http::string_body> out{static_cast<http::status>(res.status), req.version()};
    apply_headers(out, res, extra);
    out.body() = std::move(res.body);
    out.keep_alive(req.keep_alive() && !upgrade);
    out.prepare_payload();
    if (app.faults.log_requests) {
      auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      std::cerr << r.method << " " << r.path << " " << res.status << " " << ms << "ms\n";
    }
    stream.expires_after(std::chrono::seconds(60));
    auto [wec, wn] = co_await http::async_write(stream, out, asio::as_tuple(asio::use_awaitable));
    if (wec || !out.keep_alive()) break;
  }
  boost::system::error_code ignore;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignore);
}

asio::awaitable<void> HttpServer::accept_loop(tcp::acceptor& acceptor) {
  for (;;) {
    auto [ec, sock] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    if (ec) {
      // A closed acceptor ends the loop. After other errors, such as a connection aborted before
      // it was accepted, the acceptor is still open and the loop goes on.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
      continue;
    }
    sock.set_option(tcp::no_delay(true), ec);
    asio::co_spawn(app_.io, session(app_, std::move(sock)), asio::detached);
  }
}

void HttpServer::start() {
  // The loops refer to acceptors owned by this object, so it must outlive them, and listen() must
  // have filled the vector first.
  for (auto& a : acceptors_) asio::co_spawn(app_.io, accept_loop(*a), asio::detached);
}

}  // namespace lk
