// The transfer thread: one libcurl multi handle, driven by curl_multi_poll and woken by
// curl_multi_wakeup when another thread queues work. Data crosses to callers through the
// per-transfer buffer under the client's lock; callbacks run outside the lock.

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <iostream>

#include "platform/plugins/http.hpp"

namespace platform {

namespace {

// The deleter for every easy handle. The handle must already be out of the multi handle when this
// runs, which is why release removes it first.
struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return std::string(text);
}

// Returns nullopt for a URL that libcurl's own parser rejects, including one without a scheme,
// since no guessing flag is passed. The string libcurl allocates for the host is copied and then
// freed with curl_free.
std::optional<std::string> host_of(const std::string& url) {
  std::unique_ptr<CURLU, UrlFree> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* host = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return std::nullopt;
  std::string out(host);
  curl_free(host);
  return out;
}

// Used as a function-local static in the constructor, so the global set-up runs once, before the
// first multi handle is made, however many clients exist.
struct CurlGlobal {
  CurlGlobal() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (sodium_init() < 0) std::cerr << "the HTTP client could not initialise its random source\n";
  }
};

// 32 random bytes become 64 hex digits, and the buffer has one more place for the terminating
// null.
std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string name = lower(std::string(host));
  if (name == "localhost" || name == "::1" || name == "0:0:0:0:0:0:0:1") return true;
  if (name.rfind("127.", 0) != 0) return false;
  return name.find_first_not_of("0123456789.") == std::string::npos;
}

// Shared by the map and by queued commands, so a transfer erased from the map lives on until the
// transfer thread has run its release. libcurl holds raw pointers to it, which is why it must not
// go before its easy handle does.
struct HttpClient::Transfer {
  HttpClient* client = nullptr;
  std::uint64_t id = 0;
  std::string owner;
  std::string body_token;

  // Transfer thread only.
  std::unique_ptr<CURL, EasyCleanup> easy;
  std::unique_ptr<curl_slist, ListFree> header_list;
  std::string request_body;
  bool follow = true;
  bool in_multi = false;
  // Filled line by line without the lock, then moved into head under the lock once the final
  // answer's header block is complete.
  HttpHead building;
  bool saw_location = false;
  char error_text[CURL_ERROR_SIZE] = {};

  // Under the client's lock.
  std::optional<HttpHead> head;
  // Set when the head callback is taken, with a head or an error. It refuses a second on_head and
  // holds back body reads until then.
  bool head_delivered = false;
  HeadCallback head_waiter;
  std::deque<std::string> chunks;
  // The sum of the sizes in chunks. Whoever changes one must change the other under the same lock,
  // as pausing, inline delivery and the end of the body are all decided by this number.
  std::size_t buffered = 0;
  bool done = false;
  std::optional<std::string> error;
  ReadCallback reader;
  bool paused = false;
  // True between queueing a resume and running it, so that further reads in the meantime do not
  // queue another.
  bool resume_queued = false;
  // Marks a change that a waiter may want. The loop in run calls deliver for each marked transfer,
  // and deliver clears the mark.
  bool dirty = false;
  // Once a pipe is opened the body belongs to it: read refuses from then on, and a second
  // open_body does too.
  bool body_opened = false;
  int pipe_fd = -1;  // the write end of the body pipe, non-blocking
  std::shared_ptr<std::atomic<bool>> pipe_failed;

  ~Transfer() { close_pipe(false); }
  // Ends the body pipe: a complete body, or (complete false) a cut one the reader must see fail.
  void close_pipe(bool complete) {
    if (pipe_fd < 0) return;
    // The flag is stored before the close, so a reader that meets the end of the pipe already
    // finds it set and can tell a cut body from a whole one.
    if (!complete) pipe_failed->store(true);
    ::close(pipe_fd);
    pipe_fd = -1;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
};

// libcurl calls this once per header line, on the transfer thread. Only the blank line that ends a
// final answer's head takes the lock and publishes.
std::size_t HttpClient::Transfer::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpClient::Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new head (after a redirect or an interim answer): start over.
    t->building = HttpHead{};
    t->saw_location = false;
    // "HTTP/1.1 404 Not Found" has its second space after 404, so the status text is "Not Found".
    // A line without a second space leaves the text empty.
    auto first = line.find(' ');
    auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second != std::string_view::npos) t->building.status_text = trim(line.substr(second + 1));
    return line.size();
  }
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200) return line.size();                            // interim answer
    // A 3xx answer is skipped only when libcurl will really go on to its Location. A 304 without
    // one, or any redirect with following turned off, is the caller's answer.
    if (t->follow && code >= 300 && code < 400 && t->saw_location) return line.size();  // being followed
    t->building.status = code;
    char* effective = nullptr;
    curl_easy_getinfo(t->easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
    if (effective) t->building.url = effective;
    std::lock_guard lock(t->client->mutex_);
    t->head = std::move(t->building);
    t->dirty = true;
    return line.size();
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return line.size();
  // Names are stored in lower case, which lets is_event_stream compare them directly.
  std::string name = lower(trim(line.substr(0, colon)));
  if (name == "location") t->saw_location = true;
  t->building.headers.emplace_back(std::move(name), trim(line.substr(colon + 1)));
  return line.size();
}

std::size_t HttpClient::Transfer::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpClient::Transfer*>(user);
  std::size_t n = size * count;
  std::lock_guard lock(t->client->mutex_);
  // The test comes before the append, so the buffer can pass the limit by one libcurl chunk. The
  // refused bytes are not lost: libcurl keeps them and offers them again after the resume.
  if (t->buffered >= t->client->limits_.pause_above) {
    // The page reads slower than the server sends: hold the transfer until it catches up.
    t->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  t->chunks.emplace_back(data, n);
  t->buffered += n;
  t->dirty = true;
  return n;
}

HttpClient::HttpClient(Limits limits) : limits_(limits) {
  static CurlGlobal global;
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { run(); });
}

// The thread is joined before any handle is touched, because a multi handle and its easy handles
// may be used by one thread at a time.
HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  thread_.join();
  for (auto& [id, t] : transfers_)
    if (t->in_multi) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy.get());
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// The one multi call libcurl allows from another thread while the transfer thread is inside the
// poll. A wake-up sent before the poll starts makes that poll return at once, so it is not missed.
void HttpClient::wake() { curl_multi_wakeup(static_cast<CURLM*>(multi_)); }

// Returns the id at once. The easy handle is made by the queued command on the transfer thread, so
// a failure there shows up later, through on_head, and not here.
std::uint64_t HttpClient::start(HttpRequest request) {
  auto t = std::make_shared<Transfer>();
  t->client = this;
  t->owner = request.owner;
  t->body_token = random_token();
  {
    std::lock_guard lock(mutex_);
    t->id = next_id_++;
    transfers_.emplace(t->id, t);
    commands_.push_back([this, t, request = std::move(request)]() mutable {
      CURL* easy = curl_easy_init();
      t->easy.reset(easy);
      // Set-up failures are stored like network failures, so deliver hands both to the waiter in
      // the same way.
      auto failed = [&](std::string message) {
        std::lock_guard lock(mutex_);
        t->error = std::move(message);
        t->dirty = true;
      };
      if (!easy) return failed("the HTTP client could not create a transfer");
      curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
      // Lets run find the transfer again from the easy handle in a completion message.
      curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
      // libcurl must not use signals for its timeouts in a process with several threads.
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error_text);
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      // Without this a proxy's answer to CONNECT would reach on_header and be taken for the
      // server's head.
      curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
      curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
      curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Transfer::on_header);
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Transfer::on_body);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
      // No value means 20 redirects. Zero turns following off, so a redirect comes back as an
      // ordinary response instead of failing for having too many.
      t->follow = request.max_redirections.value_or(20) > 0;
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t->follow ? 1L : 0L);
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, request.max_redirections.value_or(20));
      if (request.connect_timeout_ms) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, *request.connect_timeout_ms);
      // Loopback never goes through a proxy; everything else follows the environment.
      if (auto host = host_of(request.url); host && is_loopback_host(*host)) curl_easy_setopt(easy, CURLOPT_PROXY, "");

      bool has_type = false, has_encoding = false;
      curl_slist* list = nullptr;
      for (const auto& [name, value] : request.headers) {
        std::string key = lower(name);
        has_type = has_type || key == "content-type";
        has_encoding = has_encoding || key == "accept-encoding";
        list = curl_slist_append(list, (name + ": " + value).c_str());
      }
      // When the caller sets its own Accept-Encoding this option stays unset, and libcurl then
      // passes the body on without decoding it.
      if (!has_encoding) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
      // A header name with no value removes the one libcurl would add, so larger bodies are sent
      // without waiting for a 100 answer.
      list = curl_slist_append(list, "Expect:");
      std::string method = request.method;
      for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (request.body) {
        // libcurl does not copy the data given as POSTFIELDS, so the body moves into the transfer
        // and must stay unchanged there while the easy handle is in use.
        t->request_body = std::move(*request.body);
        if (!has_type) list = curl_slist_append(list, "Content-Type:");  // no form type of libcurl's own
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request_body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->request_body.data());
      }
      // libcurl only borrows the list as well, so the transfer owns it and release frees it after
      // the easy handle.
      t->header_list.reset(list);
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
      // Setting a body already implies POST, and having none implies GET, so only other methods
      // need naming: PUT with a body, or POST without one. HEAD needs NOBODY, as a mere custom
      // name would leave libcurl waiting for a body. The optional still counts as set after its
      // string was moved out.
      if (method == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      else if (method != (request.body ? "POST" : "GET")) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
      // libcurl sends a request again when the reused connection it went out on dies before any
      // answer. For a request that is not idempotent that replays it at the server (a prompt sent
      // twice, say): such requests get a connection of their own, which libcurl never retries.
      if (method != "GET" && method != "HEAD" && method != "OPTIONS" && method != "PUT" && method != "DELETE")
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
      if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK)
        return failed("the HTTP client could not start the transfer");
      t->in_multi = true;
    });
  }
  wake();
  return t->id;
}

// Takes one waiter per request. The callback may run on the calling thread before this returns, if
// the head or an error is already there, and otherwise on the transfer thread.
void HttpClient::on_head(std::uint64_t id, HeadCallback callback) {
  std::unique_lock lock(mutex_);
  auto it = transfers_.find(id);
  if (it == transfers_.end()) {
    lock.unlock();
    return callback(fail("the request " + std::to_string(id) + " was not found"));
  }
  Transfer& t = *it->second;
  if (t.head_waiter || t.head_delivered) {
    lock.unlock();
    return callback(fail("the response of request " + std::to_string(id) + " was already sent"));
  }
  t.head_waiter = std::move(callback);
  t.dirty = true;
  lock.unlock();
  deliver(id);
}

// Each call yields one chunk, the end or the failure, and the next call may follow once the
// callback was taken. After the last chunk the transfer is erased, so a further read reports that
// it was not found.
void HttpClient::read(std::uint64_t id, ReadCallback callback) {
  std::unique_lock lock(mutex_);
  auto it = transfers_.find(id);
  if (it == transfers_.end()) {
    lock.unlock();
    return callback(fail("the request " + std::to_string(id) + " was not found"));
  }
  Transfer& t = *it->second;
  if (t.reader || t.body_opened) {
    lock.unlock();
    return callback(fail("the body of request " + std::to_string(id) + " is being read already"));
  }
  t.reader = std::move(callback);
  lock.unlock();
  deliver(id);
}

// The first content-type header decides. Parameters are cut off, so "text/event-stream;
// charset=utf-8" counts.
bool is_event_stream(const HttpHead& head) {
  for (const auto& [name, value] : head.headers) {
    if (name != "content-type") continue;
    std::string_view type(value);
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    return lower(std::string(type)) == "text/event-stream";
  }
  return false;
}

// Moves the rest of the body to a pipe. The token is the one deliver put into the head, so the
// head has to be received first.
Result<BodyPipe> HttpClient::open_body(std::uint64_t id, std::string_view token) {
  std::shared_ptr<Transfer> t;
  BodyPipe out;
  {
    std::lock_guard lock(mutex_);
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return fail("the request " + std::to_string(id) + " was not found");
    t = it->second;
    const std::string& expected = t->body_token;
    // The sizes are compared first because sodium_memcmp reads the same length from both sides. It
    // takes the same time wherever the bytes differ.
    bool match = token.size() == expected.size() && sodium_memcmp(token.data(), expected.data(), expected.size()) == 0;
    if (!match || t->body_opened) return fail("the body of request " + std::to_string(id) + " cannot be opened");
    if (t->reader) return fail("the body of request " + std::to_string(id) + " is being read already");
    int fds[2];
    // Close-on-exec matters for the end of the body: a child process holding a copy of the write
    // end would keep the reader from ever seeing it.
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail("the body of request " + std::to_string(id) + " has no pipe");
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups; the system's cap may refuse it
    t->body_opened = true;
    t->pipe_fd = fds[1];
    t->pipe_failed = std::make_shared<std::atomic<bool>>(false);
    t->dirty = true;
    out.fd = fds[0];
    out.failed = t->pipe_failed;
    out.slice = t->head && is_event_stream(*t->head) ? kEventStreamSlice : 0;
  }
  wake();
  return out;
}

// The transfer leaves the map first, so deliver can no longer find it, and the curl work is queued
// for the transfer thread. The waiters are then called with an error outside the lock. An unknown
// id is ignored, which makes a repeated cancel harmless.
void HttpClient::cancel(std::uint64_t id) {
  std::shared_ptr<Transfer> t;
  {
    std::lock_guard lock(mutex_);
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    t = std::move(it->second);
    transfers_.erase(it);
    commands_.push_back([this, t] { release(*t); });
  }
  wake();
  HeadCallback head;
  ReadCallback reader;
  {
    std::lock_guard lock(mutex_);
    head = std::move(t->head_waiter);
    reader = std::move(t->reader);
    t->head_waiter = nullptr;
    t->reader = nullptr;
  }
  if (head) head(fail("the request was cancelled"));
  if (reader) reader(fail("the request was cancelled"));
}

// The ids are collected first because cancel takes the lock itself and erases from the map being
// walked.
void HttpClient::cancel_owner(const std::string& owner) {
  std::vector<std::uint64_t> ids;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, t] : transfers_)
      if (t->owner == owner) ids.push_back(id);
  }
  for (auto id : ids) cancel(id);
}

std::size_t HttpClient::buffered(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = transfers_.find(id);
  return it == transfers_.end() ? 0 : it->second->buffered;
}

std::size_t HttpClient::active() const {
  std::lock_guard lock(mutex_);
  return transfers_.size();
}

// Runs on the transfer thread only, since it changes the multi handle. A pipe that feed_pipes
// already ended stays as it was, as closing twice does nothing.
void HttpClient::release(Transfer& t) {
  if (t.in_multi) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy.get());
  t.in_multi = false;
  t.easy.reset();
  t.header_list.reset();
  std::lock_guard lock(mutex_);
  t.close_pipe(t.done && t.buffered == 0);
}

// Writes buffered bytes of every transfer with a body pipe until the pipe is full or the buffer
// empty; ends the pipe at the end of the body (after a failure, as a failure). Collects the pipes
// to wait for. Returns true when a paused transfer was resumed (it may have new bytes already).
bool HttpClient::feed_pipes(std::vector<std::pair<int, short>>& waits) {
  std::vector<std::shared_ptr<Transfer>> resume, finished;
  std::vector<std::uint64_t> gone;
  {
    std::lock_guard lock(mutex_);
    for (auto it = transfers_.begin(); it != transfers_.end();) {
      Transfer& t = *it->second;
      if (t.pipe_fd < 0) {
        ++it;
        continue;
      }
      bool broken = false;
      // The pipe is non-blocking, so writing under the lock cannot stall other threads on a slow
      // reader. After a partial write the rest stays in front: 4096 of 10000 bytes written leaves
      // 5904.
      while (!t.chunks.empty()) {
        std::string& front = t.chunks.front();
        ssize_t n = ::write(t.pipe_fd, front.data(), front.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          waits.emplace_back(t.pipe_fd, static_cast<short>(CURL_WAIT_POLLOUT));
          break;
        }
        if (n <= 0) {  // EPIPE: the reader went away
          broken = true;
          break;
        }
        t.buffered -= static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) == front.size()) t.chunks.pop_front();
        else front.erase(0, static_cast<std::size_t>(n));
      }
      if (broken) {
        gone.push_back(t.id);
        ++it;
        continue;
      }
      // An error waits here until the bytes received before it are written, and only then ends the
      // pipe as failed.
      if (t.chunks.empty() && (t.done || t.error)) {
        t.close_pipe(!t.error);
        finished.push_back(it->second);
        it = transfers_.erase(it);
        continue;
      }
      if (t.paused && !t.resume_queued && t.buffered < limits_.pause_above) {
        t.paused = false;
        resume.push_back(it->second);
      }
      ++it;
    }
  }
  // Done after the lock is dropped, because curl_easy_pause may call on_body at once and that
  // takes the same lock.
  for (auto& t : resume)
    if (t->in_multi) curl_easy_pause(t->easy.get(), CURLPAUSE_CONT);
  for (auto& t : finished) release(*t);
  for (auto id : gone) cancel(id);
  return !resume.empty() || !gone.empty();
}

// Hands over what a transfer's waiters can have now: the head, then buffered bytes, the end or
// the failure. Erases a transfer whose body has been handed over entirely.
void HttpClient::deliver(std::uint64_t id) {
  HeadCallback head_cb;
  std::optional<Result<HttpHead>> head_result;
  ReadCallback read_cb;
  std::optional<Result<BodyChunk>> read_result;
  bool resume = false;
  {
    std::lock_guard lock(mutex_);
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    // Keeps the transfer alive through the erase below, and gives the queued commands their own
    // share of it.
    auto keep = it->second;
    Transfer& t = *keep;
    t.dirty = false;
    bool finished = false;
    if (t.head_waiter && (t.head || t.error)) {
      head_cb = std::move(t.head_waiter);
      t.head_waiter = nullptr;
      t.head_delivered = true;
      if (t.head) {
        HttpHead head = *t.head;
        head.body_token = t.body_token;
        // A finished body that is small enough, an empty one included, travels with the head. The
        // transfer is then over and no read is needed.
        if (t.done && t.buffered <= limits_.inline_body) {
          std::string body;
          body.reserve(t.buffered);
          for (auto& chunk : t.chunks) body += chunk;
          t.chunks.clear();
          t.buffered = 0;
          head.complete_body = std::move(body);
          finished = true;
        }
        head_result = std::move(head);
      } else {
        head_result = Result<HttpHead>(fail(*t.error));
        finished = true;
      }
    }
    // Buffered bytes go out before an error is reported, so a reader gets everything that arrived
    // before the failure.
    if (!finished && t.reader && t.head_delivered && (t.buffered > 0 || t.done || t.error)) {
      read_cb = std::move(t.reader);
      t.reader = nullptr;
      if (t.buffered > 0) {
        BodyChunk chunk;
        std::size_t want = std::min(t.buffered, limits_.max_read);
        chunk.bytes.reserve(want);
        // Whole chunks are joined while they fit. With max_read at 10000, two chunks of 6000 give
        // a read of 6000. A first chunk of 16000 does not fit at all, so 10000 bytes are cut from
        // it and 6000 stay.
        while (!t.chunks.empty() && chunk.bytes.size() + t.chunks.front().size() <= want) {
          chunk.bytes += t.chunks.front();
          t.chunks.pop_front();
        }
        if (chunk.bytes.empty()) {  // one chunk larger than a read
          chunk.bytes = t.chunks.front().substr(0, want);
          t.chunks.front().erase(0, want);
        }
        t.buffered -= chunk.bytes.size();
        // The last bytes carry the end with them. If they were read before the transfer was known
        // to be done, the end follows as an empty chunk.
        chunk.done = t.done && t.buffered == 0;
        finished = chunk.done;
        read_result = std::move(chunk);
      } else if (t.error) {
        read_result = Result<BodyChunk>(fail(*t.error));
        finished = true;
      } else {
        read_result = BodyChunk{{}, true};
        finished = true;
      }
      if (t.paused && !t.resume_queued && t.buffered < limits_.pause_above) {
        t.resume_queued = true;
        resume = true;
        // This may be a caller's thread, and the easy handle belongs to the transfer thread, so
        // the resume is queued rather than done here.
        commands_.push_back([this, keep] {
          {
            std::lock_guard inner(mutex_);
            keep->paused = false;
            keep->resume_queued = false;
          }
          if (keep->in_multi) curl_easy_pause(keep->easy.get(), CURLPAUSE_CONT);
        });
      }
    }
    if (finished) {
      transfers_.erase(it);
      commands_.push_back([this, keep] { release(*keep); });
      resume = true;
    }
  }
  if (resume) wake();
  if (head_cb) head_cb(std::move(*head_result));
  if (read_cb) read_cb(std::move(*read_result));
}

void HttpClient::run() {
  // A write to a body pipe whose reader has gone must fail with EPIPE, not end the process.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  auto* multi = static_cast<CURLM*>(multi_);
  for (;;) {
    std::vector<std::function<void()>> commands;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Swapping lets the commands run without the lock, which several of them take themselves.
      commands.swap(commands_);
    }
    for (auto& command : commands) command();

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
      if (!t) continue;
      CURLcode code = message->data.result;
      std::lock_guard lock(mutex_);
      if (code == CURLE_OK) {
        t->done = true;
        // A transfer can end well without on_header having published a head. Waiters still need
        // one, so it is built from what was collected.
        if (!t->head) {
          HttpHead head = std::move(t->building);
          curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &head.status);
          char* effective = nullptr;
          curl_easy_getinfo(t->easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
          if (effective) head.url = effective;
          t->head = std::move(head);
        }
      } else {
        char* url = nullptr;
        curl_easy_getinfo(t->easy.get(), CURLINFO_EFFECTIVE_URL, &url);
        std::string detail = t->error_text[0] ? std::string(t->error_text) : curl_easy_strerror(code);
        t->error = "error sending request for url (" + std::string(url ? url : "") + "): " + detail;
      }
      t->dirty = true;
    }

    std::vector<std::uint64_t> ready;
    {
      std::lock_guard lock(mutex_);
      for (auto& [id, t] : transfers_)
        if (t->dirty) ready.push_back(id);
    }
    // The callbacks may start, read or cancel transfers, so no lock is held here and each id is
    // looked up afresh.
    for (auto id : ready) deliver(id);

    std::vector<std::pair<int, short>> pipes;
    bool again = feed_pipes(pipes);
    bool pending;
    {
      std::lock_guard lock(mutex_);
      // Work queued by callbacks on this thread, or a pipe just resumed or dropped, is handled in
      // another round before sleeping.
      pending = again || !commands_.empty() || stopping_;
    }
    if (!pending) {
      std::vector<curl_waitfd> waits;
      for (auto [fd, events] : pipes) waits.push_back(curl_waitfd{fd, events, 0});
      curl_multi_poll(multi, waits.data(), static_cast<unsigned>(waits.size()), 1000, nullptr);
    }
  }
}

}  // namespace platform
