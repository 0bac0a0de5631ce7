#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/plugins/http.hpp"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A one-connection-at-a-time HTTP server on 127.0.0.1: reads the request head, then lets the
// test's responder write raw bytes to the socket until it returns.
class TinyServer {
 public:
  using Responder = std::function<void(int fd, const std::string& request_head)>;

  explicit TinyServer(Responder responder) : responder_(std::move(responder)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TinyServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::atomic<bool> peer_closed{false};

 private:
  void serve() {
    while (!stopping_) {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::string head;
      char c;
      while (head.find("\r\n\r\n") == std::string::npos && ::read(fd, &c, 1) == 1) head += c;
      responder_(fd, head);
      ::close(fd);
    }
  }
  Responder responder_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

bool write_all(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

Result<HttpHead> head_of(HttpClient& client, std::uint64_t id) {
  std::promise<Result<HttpHead>> promise;
  client.on_head(id, [&](Result<HttpHead> head) { promise.set_value(std::move(head)); });
  return promise.get_future().get();
}

Result<BodyChunk> read_of(HttpClient& client, std::uint64_t id) {
  std::promise<Result<BodyChunk>> promise;
  client.read(id, [&](Result<BodyChunk> chunk) { promise.set_value(std::move(chunk)); });
  return promise.get_future().get();
}

HttpRequest get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

}  // namespace

TEST(HttpClient, LoopbackHostsAreRecognised) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {{"127.0.0.1", true},  {"127.8.9.10", true}, {"localhost", true},     {"LocalHost", true},
               {"[::1]", true},      {"::1", true},        {"127.0.0.1.evil", false}, {"128.0.0.1", false},
               {"example.com", false}, {"localhost.example.com", false}, {"[::2]", false}};
  for (const auto& c : cases) EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

TEST(HttpClient, SmallAnswerTravelsWithTheHeadAndRequestIsSentAsGiven) {
  std::string seen_head;
  TinyServer server([&](int fd, const std::string& head) {
    seen_head = head;
    std::string body(5, '\0');
    ::recv(fd, body.data(), body.size(), MSG_WAITALL);
    seen_head += body;
    write_all(fd, "HTTP/1.1 418 I'm a teapot\r\nContent-Length: 2\r\nX-Thing: a b \r\n\r\nok");
  });
  HttpClient client;
  HttpRequest request = get(server.url("/brew"));
  request.method = "PATCH";
  request.headers = {{"X-Flavour", "earl grey"}};
  request.body = std::string("a\0b\xffz", 5);
  auto id = client.start(request);
  auto head = head_of(client, id);
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head->status, 418);
  EXPECT_EQ(head->status_text, "I'm a teapot");
  EXPECT_EQ(head->url, server.url("/brew"));
  EXPECT_EQ(head->headers.back(), (std::pair<std::string, std::string>{"x-thing", "a b"}));
  ASSERT_TRUE(head->complete_body);
  EXPECT_EQ(*head->complete_body, "ok");
  EXPECT_EQ(seen_head.rfind("PATCH /brew HTTP/1.1\r\n", 0), 0u) << seen_head;
  EXPECT_NE(seen_head.find("X-Flavour: earl grey\r\n"), std::string::npos);
  EXPECT_EQ(seen_head.find("Content-Type"), std::string::npos) << "no form type added";
  EXPECT_EQ(seen_head.substr(seen_head.size() - 5), std::string("a\0b\xffz", 5));
  EXPECT_EQ(client.active(), 0u);
}

TEST(HttpClient, HeadArrivesBeforeAnyBodyAndChunksStreamAsTheyCome) {
  std::promise<void> release;
  auto released = release.get_future().share();
  TinyServer server([&](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n");
    released.wait();
    write_all(fd, "data: 1\n\n");
    std::this_thread::sleep_for(50ms);
    write_all(fd, "data: 2\n\n");
  });
  HttpClient client;
  auto id = client.start(get(server.url("/events")));
  auto head = head_of(client, id);  // the server sent no body yet
  ASSERT_TRUE(head) << head.error();
  EXPECT_FALSE(head->complete_body);
  release.set_value();
  std::string text;
  for (;;) {
    auto chunk = read_of(client, id);
    ASSERT_TRUE(chunk) << chunk.error();
    text += chunk->bytes;
    if (chunk->done) break;
  }
  EXPECT_EQ(text, "data: 1\n\ndata: 2\n\n");
  EXPECT_EQ(client.active(), 0u);
}

TEST(HttpClient, SlowReaderPausesTheTransferInsteadOfBufferingEverything) {
  constexpr std::size_t total = 64u << 20;
  TinyServer server([&](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n");
    std::string block(1 << 16, 'x');
    for (std::size_t sent = 0; sent < total; sent += block.size())
      if (!write_all(fd, block)) return;
  });
  HttpClient::Limits limits;
  limits.pause_above = 1u << 20;
  HttpClient client(limits);
  auto id = client.start(get(server.url("/big")));
  ASSERT_TRUE(head_of(client, id));
  std::this_thread::sleep_for(500ms);  // the page does not read
  EXPECT_LE(client.buffered(id), limits.pause_above + (512u << 10));
  std::size_t received = 0;
  for (;;) {
    auto chunk = read_of(client, id);
    ASSERT_TRUE(chunk) << chunk.error();
    received += chunk->bytes.size();
    if (chunk->done) break;
  }
  EXPECT_EQ(received, total);
}

TEST(HttpClient, CancelFreesTheTransferAndFailsTheWaitingRead) {
  std::promise<void> closed;
  TinyServer server([&](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n");
    char c;
    while (::recv(fd, &c, 1, 0) > 0) {
    }
    closed.set_value();
  });
  HttpClient client;
  auto id = client.start(get(server.url("/events")));
  ASSERT_TRUE(head_of(client, id));
  std::promise<Result<BodyChunk>> pending;
  client.read(id, [&](Result<BodyChunk> chunk) { pending.set_value(std::move(chunk)); });
  client.cancel(id);
  auto chunk = pending.get_future().get();
  ASSERT_FALSE(chunk);
  EXPECT_EQ(chunk.error(), "the request was cancelled");
  EXPECT_EQ(client.active(), 0u);
  EXPECT_EQ(closed.get_future().wait_for(2s), std::future_status::ready) << "the connection was not closed";
  EXPECT_FALSE(read_of(client, id));
}

TEST(HttpClient, CancelOwnerEndsOnlyThatPagesTransfers) {
  TinyServer server([&](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\n\r\n");
    char c;
    while (::recv(fd, &c, 1, 0) > 0) {
    }
  });
  HttpClient client;
  HttpRequest mine = get(server.url("/a")), other = get(server.url("/b"));
  mine.owner = "main";
  other.owner = "second";
  auto a = client.start(mine);
  auto b = client.start(other);
  client.cancel_owner("main");
  EXPECT_FALSE(head_of(client, a));
  EXPECT_EQ(client.active(), 1u);
  client.cancel(b);
}

TEST(HttpClient, ConnectionRefusedFailsTheHeadWithTheUrl) {
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);  // nothing listens there now
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  HttpClient client;
  auto head = head_of(client, client.start(get(url)));
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().rfind("error sending request for url (" + url + "): ", 0), 0u) << head.error();
}

TEST(HttpClient, LoopbackGoesDirectEvenWithAProxyInTheEnvironment) {
  TinyServer server([&](int fd, const std::string&) { write_all(fd, "HTTP/1.1 204 No Content\r\n\r\n"); });
  // A proxy that refuses every connection, and no exclusions.
  std::optional<std::string> saved[4];
  const char* names[] = {"http_proxy", "ALL_PROXY", "NO_PROXY", "no_proxy"};
  for (int i = 0; i < 4; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  ::setenv("http_proxy", "http://127.0.0.1:1", 1);
  ::setenv("ALL_PROXY", "http://127.0.0.1:1", 1);
  ::unsetenv("NO_PROXY");
  ::unsetenv("no_proxy");
  HttpClient client;
  auto head = head_of(client, client.start(get(server.url("/health"))));
  for (int i = 0; i < 4; ++i) {
    if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
    else ::unsetenv(names[i]);
  }
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head->status, 204);
}
