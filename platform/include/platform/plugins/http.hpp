#pragma once
// The page's HTTP client: every request of the front end, and its never-ending event stream, runs
// through here. Transfers run on one transfer thread that owns a libcurl multi handle; nothing
// here touches the main thread. Every method of HttpClient is safe from any thread, and every
// callback runs on the transfer thread or on the caller's (keep them short: settle an invocation
// and return).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/plugin.hpp"
#include "platform/result.hpp"

namespace platform {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
  std::optional<long> connect_timeout_ms;  // none: libcurl's own connect limit; never a read limit
  std::optional<long> max_redirections;    // none: follow up to 20; 0: answer the redirect itself
  std::string owner;                       // the web view that asked; its page going away cancels
};

struct HttpHead {
  long status = 0;
  std::string status_text;
  std::string url;  // after redirects
  HeaderList headers;
  // For answers that were complete when the head was delivered: the whole body.
  std::optional<std::string> complete_body;
  // Opens the body as a stream, once (see HttpClient::open_body).
  std::string body_token;
};

struct BodyChunk {
  std::string bytes;
  bool done = false;
};

// The read end of a pipe that the transfer thread fills with a transfer's body. The write end closes
// at the end of the body; `failed` is set before it closes for any other reason (a transport
// failure, a cancel), so that the reader can tell a complete body from a cut one.
struct BodyPipe {
  int fd = -1;  // owned by the caller
  std::shared_ptr<const std::atomic<bool>> failed;
  // Bytes handed to the page per read at most; 0: as many as it asks for.
  std::size_t slice = 0;
};

// An event stream ("text/event-stream") reaches the page in reads of at most this many bytes, a few
// events each: a burst then becomes several short tasks in the page instead of one long one, and
// an answer to a command waits behind one slice rather than behind the whole burst.
inline constexpr std::size_t kEventStreamSlice = 2048;

// Whether a response head announces an event stream.
bool is_event_stream(const HttpHead& head);

// True for 127.0.0.0/8, "localhost" and ::1: such hosts are always reached without a proxy.
bool is_loopback_host(std::string_view host);

class HttpClient {
 public:
  using HeadCallback = std::function<void(Result<HttpHead>)>;
  using ReadCallback = std::function<void(Result<BodyChunk>)>;

  struct Limits {
    std::size_t pause_above = 8u << 20;    // per-transfer buffer over which the transfer pauses
    std::size_t max_read = 4u << 20;       // bytes handed over by one read at most
    std::size_t inline_body = 256u << 10;  // complete bodies up to this size travel with the head
  };

  HttpClient() : HttpClient(Limits{}) {}
  explicit HttpClient(Limits limits);
  ~HttpClient();  // cancels everything and joins the transfer thread
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Registers and starts a transfer; returns its id.
  std::uint64_t start(HttpRequest request);
  // Calls back once the response head is known (or the transfer failed or was cancelled).
  void on_head(std::uint64_t id, HeadCallback callback);
  // Calls back with the buffered body bytes as soon as there are any, or with done at the end.
  // One read at a time per transfer; a second concurrent read fails.
  void read(std::uint64_t id, ReadCallback callback);
  // Hands the rest of the body over through a pipe instead of reads: needs the transfer's body
  // token (compared in constant time) and works once. A full pipe holds the bytes in the
  // transfer's buffer, which pauses the transfer above its limit; a pipe whose reader has gone
  // cancels the transfer.
  Result<BodyPipe> open_body(std::uint64_t id, std::string_view token);
  // Ends the transfer and frees it; pending callbacks fail with "the request was cancelled".
  void cancel(std::uint64_t id);
  // Cancels every transfer of one owner (a page that went away).
  void cancel_owner(const std::string& owner);

  // For tests and measurements: bytes buffered for a transfer, and live transfers.
  std::size_t buffered(std::uint64_t id) const;
  std::size_t active() const;

  struct Transfer;  // private

 private:
  void run();
  void wake();
  void release(Transfer& transfer);  // transfer thread only
  void deliver(std::uint64_t id);
  bool feed_pipes(std::vector<std::pair<int, short>>& waits);  // transfer thread only

  Limits limits_;
  void* multi_ = nullptr;  // CURLM*, used on the transfer thread only
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Transfer>> transfers_;
  std::vector<std::function<void()>> commands_;  // run on the transfer thread
  std::uint64_t next_id_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};

// The page's request description ("clientConfig" of "fetch"), checked against the URL scope.
Result<HttpRequest> read_http_request(const Invocation& invocation);

// The "http" plug-in: fetch, fetch_send, fetch_read_body, fetch_cancel, fetch_cancel_body.
Plugin http_plugin();

}  // namespace platform
