// The terminal WebSocket "/pty/{ptyID}/connect".
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>

namespace lk {

struct App;

// An unknown pty_id gets a JSON 404 instead of the upgrade. The app must outlive the connection,
// since the coroutine reading input keeps a reference to it.
boost::asio::awaitable<void> serve_pty_socket(App& app, boost::beast::tcp_stream stream,
                                              boost::beast::http::request<boost::beast::http::string_body> req,
                                              std::string pty_id);

}  // namespace lk
