// Benchmark of the stand-in over loopback: event stream throughput to 1 and
// 10 clients, time from a prompt's POST to its first event, and memory after
// 1,000 sessions of 100 messages. Prints figures; it is not a test.
//
// Usage: larkspan-cli-bench [--events N] [--latency-runs N] [--sessions N] [--messages N]
#include "testkit.hpp"
#include "util.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace testkit;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Counts "standin.bench" events on a raw event-stream connection.
struct RawStream {
  int fd = -1;
  explicit RawStream(unsigned short port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect");
    std::string req = "GET /global/event HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, req.data(), req.size(), 0);
    // Wait for the opening comment.
    std::string got;
    char buf[4096];
    // throughput() opens its streams before asking for events, so waiting here keeps a client from
    // missing the first ones. Bytes that arrive behind the comment in the same read are discarded.
    while (got.find(": connected") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) throw std::runtime_error("stream closed");
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
  ~RawStream() { ::close(fd); }
  // Reads until `count` events arrived; answers the time of the first and the last.
  std::pair<Clock::time_point, Clock::time_point> count_events(long long count, long long timeout_ms) {
    // Events are counted by finding this text in the raw bytes, without parsing the stream, to
    // keep the client's own cost low.
    static const std::string needle = "standin.bench";
    std::vector<char> buf(1 << 20);
    std::string carry;
    long long seen = 0;
    Clock::time_point first{}, last{};
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (seen < count && Clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      // Waits in slices of 200 ms so that the deadline is checked again even when nothing arrives.
      if (::poll(&p, 1, 200) <= 0) continue;
      ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
      // A closed connection ends the loop early; the count check after it then throws.
      if (n <= 0) break;
      auto now = Clock::now();
      // A read can end in the middle of the needle, so the tail of the previous read is put in
      // front of the new bytes.
      std::string chunk = carry + std::string(buf.data(), static_cast<std::size_t>(n));
      std::size_t pos = 0;
      long long found = 0;
      while ((pos = chunk.find(needle, pos)) != std::string::npos) {
        ++found;
        pos += needle.size();
      }
      // Time is taken per read, so events that arrive together share one time.
      if (found && seen == 0) first = now;
      seen += found;
      last = now;
      carry = chunk.size() > needle.size() ? chunk.substr(chunk.size() - needle.size() + 1) : chunk;
      // A match cannot hide in the carry twice: the carry is shorter than the needle.
    }
    if (seen < count) throw std::runtime_error("only " + std::to_string(seen) + " events arrived");
    return {first, last};
  }
};

// Returns the number after the first argument equal to name, else def. A name that comes last,
// without a value, is ignored, and text that is not a number reads as 0.
long long arg(int argc, char** argv, const std::string& name, long long def) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::atoll(argv[i + 1]);
  return def;
}

// Picks the sample at the rounded rank, without interpolating. For 300 samples, p99 gives 0.99 *
// 299 + 0.5 = 296.51, so index 296 of the sorted copy. Needs at least one sample.
double pct(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Opens the clients, starts one reader thread per client, then triggers the events with one POST.
// The time runs from just before that POST until the slowest client has its full count.
void throughput(Server& server, int clients, long long events) {
  std::vector<std::unique_ptr<RawStream>> streams;
  for (int i = 0; i < clients; ++i) streams.push_back(std::make_unique<RawStream>(server.port()));
  // Sized in advance so that each thread writes its own slot without a lock; the joins below make
  // the results visible here.
  std::vector<std::pair<Clock::time_point, Clock::time_point>> spans(static_cast<std::size_t>(clients));
  std::atomic<int> failures{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < clients; ++i)
    readers.emplace_back([&, i] {
      // An exception leaving a thread function would end the process, so failures are counted and
      // looked at after the joins.
      try {
        spans[static_cast<std::size_t>(i)] = streams[static_cast<std::size_t>(i)]->count_events(events, 120000);
      } catch (const std::exception& e) {
        std::cerr << "client " << i << ": " << e.what() << "\n";
        ++failures;
      }
    });
  HttpClient c(server.port());
  auto t0 = Clock::now();
  auto r = c.request("POST", "/__standin/emit?count=" + std::to_string(events) + "&bytes=64");
  if (r.status != 200) throw std::runtime_error("emit failed: " + r.body);
  for (auto& t : readers) t.join();
  // A rate from an incomplete run would mislead, so none is printed.
  if (failures) return;
  auto end = t0;
  for (auto& s : spans) end = std::max(end, s.second);
  double secs = std::chrono::duration<double>(end - t0).count();
  // Each client receives the full count, so the total is this times clients: 50,000 events in 0.5
  // s are 100,000/s per client and 1,000,000/s for ten.
  double per_client = static_cast<double>(events) / secs;
  std::printf("event stream, %2d client%s: %lld events each in %.3f s = %.0f events/s per client, %.0f events/s delivered in all\n",
              clients, clients == 1 ? " " : "s", events, secs, per_client, per_client * clients);
}

// Sends prompts one at a time over a single kept-open connection, so connection setup is not part
// of the figures, and listens on a separate event stream.
void latency(Server& server, int runs) {
  SseClient sse(server.port());
  HttpClient c(server.port());
  auto sid = c.post("/session", json::object()).json_body()["id"].get<std::string>();
  asio::io_context io;
  asio::ip::tcp::socket sock(io);
  sock.connect({asio::ip::make_address("127.0.0.1"), server.port()});
  // Without this, Nagle's algorithm could hold back small writes and add to the measured time.
  sock.set_option(asio::ip::tcp::no_delay(true));
  // Kept across rounds, since it may hold bytes read past the end of a response.
  beast::flat_buffer buf;
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    http::request<http::string_body> req{http::verb::post, "/session/" + sid + "/message", 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json");
    req.body() = json{{"parts", json::array({{{"type", "text"}, {"text", "quick " + std::to_string(i)}}})}}.dump();
    req.prepare_payload();
    auto t0 = Clock::now();
    http::write(sock, req);
    // The event that counts is the one announcing the user's own message in this session, not the
    // reply to it.
    auto ev = sse.wait_for([&](const SseEvent& e) {
      return e.type() == "message.updated" && e.props()["info"]["sessionID"] == sid && e.props()["info"]["role"] == "user";
    }, 5000);
    // Taken before the HTTP response is read, so the response does not add to the latency.
    auto t1 = Clock::now();
    if (!ev) throw std::runtime_error("no event for prompt " + std::to_string(i));
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    http::response<http::string_body> res;
    // The response must be consumed before the connection can carry the next request.
    http::read(sock, buf, res);
    // Lets the session go idle first, so that a prompt is not measured against work left over from
    // the one before.
    sse.wait_for([&](const SseEvent& e) { return e.type() == "session.idle"; }, 5000);
    // The condition above checks session and role but not the message, so events of this round
    // would also match in the next.
    sse.seen.clear();
  }
  std::printf("prompt POST -> first event on the stream (%d prompts): median %.3f ms, p99 %.3f ms, max %.3f ms\n", runs,
              pct(ms, 50), pct(ms, 99), *std::max_element(ms.begin(), ms.end()));
}

// Fills the server through its HTTP interface, one request at a time, and compares the process's
// memory before and after. The messages/s figure includes the time spent creating sessions.
void memory(Server& server, long long sessions, long long messages) {
  auto before = lk::mem_info(server.pid());
  HttpClient c(server.port());
  auto t0 = Clock::now();
  for (long long s = 0; s < sessions; ++s) {
    auto sid = c.post("/session", {{"title", "bench " + std::to_string(s)}}).json_body()["id"].get<std::string>();
    for (long long m = 0; m < messages; ++m) {
      auto r = c.post("/session/" + sid + "/message",
                      {{"noReply", true},
                       {"parts", json::array({{{"type", "text"}, {"text", "message " + std::to_string(m) +
                                                                        " of a benchmark session, about eighty bytes long."}}})}});
      if (r.status != 200) throw std::runtime_error("prompt failed: " + r.body);
    }
  }
  double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  // Taken before the read-back, so the "after" figure shows the cost of storing alone; the peak,
  // taken later, includes reading.
  auto after = lk::mem_info(server.pid());
  // Reading back a page of sessions and a session's messages.
  auto t1 = Clock::now();
  auto list = c.get("/session?roots=true&limit=55").json_body();
  auto msgs = c.get("/session/" + list[0]["id"].get<std::string>() + "/message?limit=400").json_body();
  double read_ms = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
  auto peak = lk::mem_info(server.pid());
  std::printf("memory: %lld sessions x %lld messages stored in %.1f s (%.0f messages/s); RSS %.1f MiB before, %.1f MiB after "
              "(peak %.1f MiB); listing 55 sessions + reading %zu messages took %.2f ms\n",
              sessions, messages, secs, static_cast<double>(sessions * messages) / secs, before.rss_kib / 1024.0,
              after.rss_kib / 1024.0, peak.hwm_kib / 1024.0, msgs.size(), read_ms);
}

}  // namespace

int main(int argc, char** argv) {
  long long events = arg(argc, argv, "--events", 200000);
  int runs = static_cast<int>(arg(argc, argv, "--latency-runs", 300));
  long long sessions = arg(argc, argv, "--sessions", 1000);
  long long messages = arg(argc, argv, "--messages", 100);
  try {
    TempDir home;
    auto project = home.path / "project";
    make_git_project(project);
    {
      // The inner scope ends this server before the memory run starts.
      Server server(home.path, project, {{"LARKSPAN_STANDIN_BENCH", "1"}, {"LARKSPAN_STANDIN_CHUNK_MS", "0"}});
      throughput(server, 1, events);
      // A quarter of the events per client: 200,000 becomes 50,000 each, or 500,000 delivered
      // across ten clients.
      throughput(server, 10, events / 4);
      latency(server, runs);
    }
    // A fresh home and server keep the sessions and events of the earlier runs out of the memory
    // figures. The project still lies in the first home, which therefore has to stay alive.
    TempDir home2;
    Server server(home2.path, project, {{"LARKSPAN_STANDIN_CHUNK_MS", "0"}});
    memory(server, sessions, messages);
  } catch (const std::exception& e) {
    std::cerr << "bench failed: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
