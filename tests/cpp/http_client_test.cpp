/*
 * Drives HttpClient against a small raw-socket server, so that each test decides which bytes
 * arrive, when they arrive and when the connection closes. A test starts a transfer, waits for its
 * head, and then takes the body either chunk by chunk or through a pipe opened with the token from
 * the head. The client's callbacks are turned into blocking calls with promises, and other
 * promises hold the server back until the client has reached a given state. Servers are declared
 * before clients, so the client is destroyed first and its closed connections let a waiting
 * responder return before the server joins its thread.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

  // The address leaves the port at zero, so the kernel picks a free one and parallel runs do not
  // collide. The socket is already listening when the constructor returns, so a client may connect
  // at once, even before the thread reaches accept.
  explicit TinyServer(Responder responder) : responder_(std::move(responder)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    // Reads back the port chosen by bind; url() depends on it.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The shutdown wakes a thread blocked in accept, which then returns an error and ends serve(). A
  // responder that is still running is not interrupted: join waits for it, so whatever it waits
  // for must happen before this point.
  ~TinyServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::atomic<bool> peer_closed{false};

 private:
  // Connections are handled one after another on this thread. A second client connection waits in
  // the listen backlog until the current responder returns.
  void serve() {
    while (!stopping_) {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      // The head is read byte by byte so that nothing past the blank line is consumed; a request
      // body stays in the socket for the responder.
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

// Returns false once the peer is gone, which responders use to stop. MSG_NOSIGNAL matters here: a
// plain write to a closed connection would raise SIGPIPE and end the test process.
bool write_all(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // A send may accept part of the data, so the loop continues from the first unsent byte.
    ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Blocks until the head or an error is delivered. There is no timeout, so a client that never
// calls back hangs the test.
Result<HttpHead> head_of(HttpClient& client, std::uint64_t id) {
  std::promise<Result<HttpHead>> promise;
  client.on_head(id, [&](Result<HttpHead> head) { promise.set_value(std::move(head)); });
  return promise.get_future().get();
}

// Takes one chunk, with no promise about its size. Callers loop until `done` and must add the
// bytes of the last chunk too.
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
    // The server stops reading at the blank line, so the five body bytes are fetched here.
    // MSG_WAITALL covers a body that arrives in pieces.
    std::string body(5, '\0');
    ::recv(fd, body.data(), body.size(), MSG_WAITALL);
    seen_head += body;
    write_all(fd, "HTTP/1.1 418 I'm a teapot\r\nContent-Length: 2\r\nX-Thing: a b \r\n\r\nok");
  });
  HttpClient client;
  HttpRequest request = get(server.url("/brew"));
  request.method = "PATCH";
  request.headers = {{"X-Flavour", "earl grey"}};
  // The explicit length keeps the zero byte, where a plain literal would end after "a". The five
  // bytes are a, 0, b, 0xff and z, which shows that the body is not handled as text.
  request.body = std::string("a\0b\xffz", 5);
  auto id = client.start(request);
  auto head = head_of(client, id);
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head->status, 418);
  EXPECT_EQ(head->status_text, "I'm a teapot");
  EXPECT_EQ(head->url, server.url("/brew"));
  // The name comes back in lower case and the value without its trailing space, although the
  // server sent "X-Thing: a b ".
  EXPECT_EQ(head->headers.back(), (std::pair<std::string, std::string>{"x-thing", "a b"}));
  // A body that came along with the head needs no read, and the transfer is already released, as
  // the active count below confirms.
  ASSERT_TRUE(head->complete_body);
  EXPECT_EQ(*head->complete_body, "ok");
  EXPECT_EQ(seen_head.rfind("PATCH /brew HTTP/1.1\r\n", 0), 0u) << seen_head;
  EXPECT_NE(seen_head.find("X-Flavour: earl grey\r\n"), std::string::npos);
  EXPECT_EQ(seen_head.find("Content-Type"), std::string::npos) << "no form type added";
  EXPECT_EQ(seen_head.substr(seen_head.size() - 5), std::string("a\0b\xffz", 5));
  EXPECT_EQ(client.active(), 0u);
}

TEST(HttpClient, HeadArrivesBeforeAnyBodyAndChunksStreamAsTheyCome) {
  // The server withholds the body until the test has the head. A client that waited for body bytes
  // before reporting the head would block here forever.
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
  // The two events may arrive split or joined, so the joined text is compared and not the number
  // of chunks.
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
  // 64 MiB, sent as 1024 blocks of 65536 bytes, is far more than the client may hold, so the
  // server is bound to stall while nobody reads.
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
  // The pause takes effect after the limit has been crossed, so 512 KiB of slack is allowed:
  // 1048576 + 524288 = 1572864 bytes at most.
  EXPECT_LE(client.buffered(id), limits.pause_above + (512u << 10));
  // Reading must resume the paused transfer; otherwise this loop would never see the end.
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
    // The responder sends no body and stays here until the client closes the connection, which
    // makes recv return 0 or an error.
    while (::recv(fd, &c, 1, 0) > 0) {
    }
    closed.set_value();
  });
  HttpClient client;
  auto id = client.start(get(server.url("/events")));
  ASSERT_TRUE(head_of(client, id));
  std::promise<Result<BodyChunk>> pending;
  // The read is registered before the cancel and there is no body to give it, so it is still
  // waiting when the transfer ends.
  client.read(id, [&](Result<BodyChunk> chunk) { pending.set_value(std::move(chunk)); });
  client.cancel(id);
  auto chunk = pending.get_future().get();
  ASSERT_FALSE(chunk);
  EXPECT_EQ(chunk.error(), "the request was cancelled");
  EXPECT_EQ(client.active(), 0u);
  EXPECT_EQ(closed.get_future().wait_for(2s), std::future_status::ready) << "the connection was not closed";
  // A read after the cancel must also be answered with an error and not left waiting.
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
  // Both heads are requested after this point or not at all: the cancelled transfer has to keep
  // its failure for a caller that asks later, while the other owner's transfer stays active.
  client.cancel_owner("main");
  EXPECT_FALSE(head_of(client, a));
  EXPECT_EQ(client.active(), 1u);
  client.cancel(b);
}

TEST(HttpClient, ConnectionRefusedFailsTheHeadWithTheUrl) {
  // Binding to port zero and closing again yields a port that was free a moment ago, so connecting
  // to it is refused.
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
  // rfind with position 0 tests for a prefix. The reason after the colon comes from the network
  // layer and is left open.
  EXPECT_EQ(head.error().rfind("error sending request for url (" + url + "): ", 0), 0u) << head.error();
}

TEST(HttpClient, LoopbackGoesDirectEvenWithAProxyInTheEnvironment) {
  TinyServer server([&](int fd, const std::string&) { write_all(fd, "HTTP/1.1 204 No Content\r\n\r\n"); });
  // A proxy that refuses every connection, and no exclusions.
  std::optional<std::string> saved[4];
  // The order matches `saved`, where an empty optional means the variable was not set and has to
  // be unset again.
  const char* names[] = {"http_proxy", "ALL_PROXY", "NO_PROXY", "no_proxy"};
  for (int i = 0; i < 4; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  ::setenv("http_proxy", "http://127.0.0.1:1", 1);
  ::setenv("ALL_PROXY", "http://127.0.0.1:1", 1);
  ::unsetenv("NO_PROXY");
  ::unsetenv("no_proxy");
  // The client is created and the answer awaited while the proxy variables are in place. They are
  // restored before the assertions, so a failing one cannot leave them changed for later tests.
  HttpClient client;
  auto head = head_of(client, client.start(get(server.url("/health"))));
  for (int i = 0; i < 4; ++i) {
    if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
    else ::unsetenv(names[i]);
  }
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head->status, 204);
}

// --- the body through a pipe (the page's streamed body route) ---

namespace {

// Reads the pipe to its end (or until `limit` bytes); fails the test if nothing comes for 5 s.
std::string read_pipe(int fd, std::size_t limit = SIZE_MAX) {
  // Stops at end of file, at a read error or at `limit`. With a limit, the bytes beyond it stay in
  // the pipe for the next call.
  std::string out;
  char buffer[1 << 16];
  while (out.size() < limit) {
    pollfd p{fd, POLLIN, 0};
    // A closed write end also makes poll return 1, so the end of the body is seen at once by the
    // read and is not taken for a stall.
    if (::poll(&p, 1, 5000) != 1) {
      ADD_FAILURE() << "the pipe stalled after " << out.size() << " bytes";
      break;
    }
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Polls every 10 ms for up to 3 seconds, for states that change on other threads shortly after the
// event a test can see. The last check after the deadline covers a condition that became true
// during the final sleep.
bool eventually(const std::function<bool()>& condition) {
  for (auto until = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(10ms))
    if (condition()) return true;
  return condition();
}

}  // namespace

TEST(HttpClientBodyPipe, OpensOnlyWithItsOwnTokenOnceAndCarriesTheBodyToItsEnd) {
  std::promise<void> release;
  auto released = release.get_future().share();
  TinyServer server([&](int fd, const std::string&) {
    // Half of the announced ten bytes keeps the transfer unfinished, so the body cannot travel
    // with the head and the pipe is needed.
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello");
    released.wait();
    write_all(fd, "world");
  });
  HttpClient client;
  auto id = client.start(get(server.url("/body")));
  auto other = client.start(get(server.url("/other")));
  auto head = head_of(client, id);
  ASSERT_TRUE(head) << head.error();
  ASSERT_FALSE(head->complete_body);
  const std::string token = head->body_token;
  ASSERT_EQ(token.size(), 64u);
  std::string flipped = token;
  // The last digit becomes '1' if it was '0' and '0' otherwise, so the result always differs from
  // the token in exactly one place.
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::uint64_t id;
    std::string token;
  } refused[] = {{"empty", id, ""},          {"one digit changed", id, flipped},
                 {"a prefix", id, token.substr(0, 32)}, {"one digit more", id, token + "0"},
                 {"another transfer", other, token},   {"no such transfer", 999999, token}};
  // Failed attempts must not use up the token: the correct one has to work right after all of
  // these.
  for (const auto& c : refused) EXPECT_FALSE(client.open_body(c.id, c.token)) << c.what;

  // Opening consumes the token and hands the body over to the pipe, after which read() is refused
  // for this transfer.
  auto pipe = client.open_body(id, token);
  ASSERT_TRUE(pipe) << pipe.error();
  EXPECT_FALSE(client.open_body(id, token)) << "a used token";
  EXPECT_FALSE(read_of(client, id)) << "a streamed body cannot also be read";
  release.set_value();
  EXPECT_EQ(read_pipe(pipe->fd), "helloworld");
  // End of file looks the same for a whole and a broken body, so the flag has to be checked once
  // the pipe has ended.
  EXPECT_FALSE(pipe->failed->load());
  ::close(pipe->fd);
  // The unrelated transfer is the one that remains.
  EXPECT_TRUE(eventually([&] { return client.active() == 1; }));
  client.cancel(other);
}

TEST(HttpClientBodyPipe, ACutBodyEndsThePipeAsAFailure) {
  struct Case {
    const char* what;
    bool cancel;  // otherwise the server closes the connection early
  } cases[] = {{"the server stops before Content-Length", false}, {"the transfer is cancelled", true}};
  for (const auto& c : cases) {
    std::promise<void> release;
    auto released = release.get_future().share();
    TinyServer server([&](int fd, const std::string&) {
      // Ten of the 100 announced bytes are sent, so either way of ending leaves the body short.
      write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
      released.wait();
    });
    HttpClient client;
    auto id = client.start(get(server.url("/cut")));
    auto head = head_of(client, id);
    ASSERT_TRUE(head) << head.error();
    auto pipe = client.open_body(id, head->body_token);
    ASSERT_TRUE(pipe) << pipe.error();
    // Taking exactly the ten bytes first proves that they were delivered before the cut; what
    // follows can then be compared with an empty string.
    EXPECT_EQ(read_pipe(pipe->fd, 10), "0123456789") << c.what;
    // The cancel comes before the release, so in that case the server's own close cannot be the
    // cause of the failure.
    if (c.cancel) client.cancel(id);
    release.set_value();
    EXPECT_EQ(read_pipe(pipe->fd), "") << c.what;
    EXPECT_TRUE(pipe->failed->load()) << c.what;
    EXPECT_TRUE(eventually([&] { return client.active() == 0; })) << c.what;
    ::close(pipe->fd);
  }
}

TEST(HttpClientBodyPipe, AFullPipePausesTheTransferAndEveryByteArrivesInOrder) {
  constexpr std::size_t total = 64u << 20;
  // The bytes follow from the position, so lost, repeated or swapped data shows. The factor alone
  // repeats after 256 bytes; the division shifts the pattern every 4099 bytes. Block 0 therefore
  // starts with 0 and block 1 with 15, since 65536 * 7 is a multiple of 256 and 65536 / 4099 is
  // 15.
  auto byte_at = [](std::size_t i) { return static_cast<char>((i * 7 + i / 4099) & 0xff); };
  TinyServer server([&](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n");
    std::string block(1 << 16, '\0');
    for (std::size_t sent = 0; sent < total; sent += block.size()) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = byte_at(sent + i);
      if (!write_all(fd, block)) return;
    }
  });
  HttpClient::Limits limits;
  limits.pause_above = 1u << 20;
  HttpClient client(limits);
  auto id = client.start(get(server.url("/big")));
  auto head = head_of(client, id);
  ASSERT_TRUE(head) << head.error();
  auto pipe = client.open_body(id, head->body_token);
  ASSERT_TRUE(pipe) << pipe.error();
  std::this_thread::sleep_for(500ms);  // nobody reads the pipe
  // A pipe nobody reads has to hold the transfer back as a missing read() does, within the same
  // 1.5 MiB.
  EXPECT_LE(client.buffered(id), limits.pause_above + (512u << 10));
  std::string body = read_pipe(pipe->fd);
  ::close(pipe->fd);
  ASSERT_EQ(body.size(), total);
  // `total` stands for no mismatch. Searching for the first wrong position gives one useful
  // failure message instead of one assertion for each of the 64 Mi bytes.
  std::size_t first_wrong = total;
  for (std::size_t i = 0; i < total && first_wrong == total; ++i)
    if (body[i] != byte_at(i)) first_wrong = i;
  EXPECT_EQ(first_wrong, total);
  EXPECT_FALSE(pipe->failed->load());
  EXPECT_TRUE(eventually([&] { return client.active() == 0; }));
}

TEST(HttpClientBodyPipe, AClosedPipeCancelsTheTransfer) {
  std::atomic<bool> server_saw_close{false};
  TinyServer server([&](int fd, const std::string&) {
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n");
    while (write_all(fd, "data: tick\n\n")) std::this_thread::sleep_for(10ms);
    server_saw_close = true;
  });
  HttpClient client;
  auto id = client.start(get(server.url("/events")));
  auto head = head_of(client, id);
  ASSERT_TRUE(head) << head.error();
  auto pipe = client.open_body(id, head->body_token);
  ASSERT_TRUE(pipe) << pipe.error();
  // One event is 12 bytes long. The stream has no end of its own, so reading without a limit would
  // not return.
  EXPECT_EQ(read_pipe(pipe->fd, 12), "data: tick\n\n");
  ::close(pipe->fd);  // the page went away
  EXPECT_TRUE(eventually([&] { return client.active() == 0; }));
  // The server notices through a failing send, which shows that the connection itself was closed
  // and not just the client's record of the transfer.
  EXPECT_TRUE(eventually([&] { return server_saw_close.load(); }));
}

// libcurl replays a request whose reused connection dies before any answer. A POST (a prompt)
// must reach the server once: the second attempt would run it twice.
TEST(HttpClient, APostWhoseConnectionDiesUnansweredIsNotSentAgain) {
  std::atomic<int> posts{0};
  // Waits at most one second for further bytes. If the client uses a new connection, this returns
  // what it has and lets the server accept again.
  auto next_head = [](int fd) {
    std::string head;
    char c;
    pollfd ready{fd, POLLIN, 0};
    while (head.find("\r\n\r\n") == std::string::npos && ::poll(&ready, 1, 1000) > 0 && ::read(fd, &c, 1) == 1) head += c;
    return head;
  };
  // A POST is counted whether it arrives on a fresh connection or as the second request on the
  // warm one. A replay would come in as another connection and raise the count to 2.
  TinyServer server([&](int fd, const std::string& head) {
    if (head.rfind("POST", 0) == 0) {
      ++posts;  // hang up without an answer
      return;
    }
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    // The connection stays open for the client's next request, which is hung up on unanswered.
    if (next_head(fd).rfind("POST", 0) == 0) ++posts;
  });
  HttpClient client;
  // This first request leaves an open connection for reuse, which is the condition under which a
  // replay can happen.
  auto warm = head_of(client, client.start(get(server.url("/warm"))));
  ASSERT_TRUE(warm) << warm.error();
  HttpRequest post = get(server.url("/session/s/message"));
  post.method = "POST";
  post.body = std::string("{}");
  auto answer = head_of(client, client.start(post));
  EXPECT_FALSE(answer);
  EXPECT_EQ(posts.load(), 1);
}

// An event stream reaches the page in small slices; any other body as fast as the page asks.
TEST(HttpClientBodyPipe, OnlyAnEventStreamIsSlicedForThePage) {
  // The type is compared without regard to case, spaces or parameters, but as a whole:
  // "application/x-text/event-stream" contains the name and still gets 0, as does an answer
  // without a type.
  struct Case {
    const char* header;  // the Content-Type line, or none
    std::size_t slice;
  } cases[] = {{"Content-Type: text/event-stream\r\n", kEventStreamSlice},
               {"content-type: Text/Event-Stream ; charset=utf-8\r\n", kEventStreamSlice},
               {"Content-Type: text/plain\r\n", 0},
               {"Content-Type: application/x-text/event-stream\r\n", 0},
               {"", 0}};
  for (const auto& c : cases) {
    std::promise<void> release;
    auto released = release.get_future().share();
    TinyServer server([&](int fd, const std::string&) {
      write_all(fd, std::string("HTTP/1.1 200 OK\r\n") + c.header + "Content-Length: 8\r\n\r\ndata");
      released.wait();
      write_all(fd, "more");
    });
    HttpClient client;
    auto id = client.start(get(server.url("/events")));
    auto head = head_of(client, id);
    ASSERT_TRUE(head) << head.error();
    auto pipe = client.open_body(id, head->body_token);
    // Released before the assertion, because a failed one would leave the responder waiting and
    // the server's destructor stuck in join.
    release.set_value();
    ASSERT_TRUE(pipe) << pipe.error();
    EXPECT_EQ(pipe->slice, c.slice) << c.header;
    EXPECT_EQ(read_pipe(pipe->fd), "datamore") << c.header;
    ::close(pipe->fd);
  }
}
