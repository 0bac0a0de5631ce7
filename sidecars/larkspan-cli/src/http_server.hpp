// The HTTP/1.1 listener: requests, the event stream and socket upgrades.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>
#include <vector>

namespace lk {

struct App;

// Whether the peer of a connected socket has closed it or reset it, without reading or waiting:
// a request's client that went away (a browser closes the connection of a request it aborts).
bool peer_closed(int fd);

class HttpServer {
 public:
  explicit HttpServer(App& app) : app_(app) {}
  // Binds exactly the given host and port. Throws std::runtime_error with a
  // readable message (for example when the port is in use).
  void listen(const std::string& host, unsigned short port);
  unsigned short port() const { return port_; }
  void start();
  void stop();

 private:
  boost::asio::awaitable<void> accept_loop(boost::asio::ip::tcp::acceptor& acceptor);
  App& app_;
  std::vector<std::unique_ptr<boost::asio::ip::tcp::acceptor>> acceptors_;
  unsigned short port_ = 0;
};

}  // namespace lk
