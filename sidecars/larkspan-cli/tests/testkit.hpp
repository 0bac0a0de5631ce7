// Test support: temporary folders, the stand-in as a child process, and small
// blocking HTTP, server-sent event and WebSocket clients for loopback.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

namespace fs = std::filesystem;
using nlohmann::json;

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  fs::path path;
};

unsigned short free_port();
std::string binary_path();
std::string basic_auth(const std::string& user, const std::string& password);

// A git repository with one commit and a few files.
void make_git_project(const fs::path& dir);

struct ProcessResult {
  int exit_code = -1;
  std::string out, err;
};
// Runs the stand-in with arguments to its end (time limit in ms).
ProcessResult run_binary(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         long long timeout_ms = 10000, const std::string& cwd = "");

class Server {
 public:
  // Starts `larkspan-cli serve` on a free port with XDG folders under `home`.
  Server(const fs::path& home, const fs::path& cwd, std::map<std::string, std::string> env = {},
         bool wait_healthy = true);
  ~Server();
  Server(const Server&) = delete;
  void stop();           // SIGTERM and wait
  int wait_exit(long long timeout_ms);  // exit status
  bool wait_healthy(long long timeout_ms);
  unsigned short port() const { return port_; }
  int pid() const { return pid_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string output() const;  // standard output and error so far
  std::map<std::string, std::string> env;

 private:
  int pid_ = -1;
  unsigned short port_ = 0;
  fs::path log_;
};

struct HttpResponse {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  json json_body() const;
};

class HttpClient {
 public:
  explicit HttpClient(unsigned short port, std::map<std::string, std::string> default_headers = {});
  ~HttpClient();
  HttpResponse request(const std::string& method, const std::string& target, const std::string& body = "",
                       std::map<std::string, std::string> headers = {}, long long timeout_ms = 30000);
  HttpResponse get(const std::string& target) { return request("GET", target); }
  HttpResponse post(const std::string& target, const json& body) { return request("POST", target, body.dump()); }
  HttpResponse patch(const std::string& target, const json& body) { return request("PATCH", target, body.dump()); }
  HttpResponse put(const std::string& target, const json& body) { return request("PUT", target, body.dump()); }
  HttpResponse del(const std::string& target) { return request("DELETE", target); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct SseEvent {
  std::string id;
  json data;
  std::string type() const { return data.value("/payload/type"_json_pointer, std::string()); }
  const json& props() const { return data["payload"]["properties"]; }
};

class SseClient {
 public:
  SseClient(unsigned short port, std::map<std::string, std::string> headers = {});
  ~SseClient();
  int status() const { return status_; }
  bool connected() const { return status_ == 200; }
  // The next event (comments are skipped), or nothing after the time limit or at the end.
  std::optional<SseEvent> next(long long timeout_ms = 5000);
  // Reads until an event matches; the events read on the way are kept in `seen`.
  std::optional<SseEvent> wait_for(const std::function<bool(const SseEvent&)>& pred, long long timeout_ms = 10000);
  bool ended() const { return ended_; }
  std::vector<SseEvent> seen;
  long long comments = 0;

 private:
  bool fill(long long timeout_ms);
  int fd_ = -1;
  int status_ = 0;
  bool chunked_ = false;
  bool ended_ = false;
  std::string raw_;     // undecoded bytes
  std::string text_;    // decoded body
};

class WsClient {
 public:
  // Connects to `target` with an optional Authorization header; `ok` tells the upgrade's outcome.
  WsClient(unsigned short port, const std::string& target, std::optional<std::string> authorization,
           std::map<std::string, std::string> headers = {});
  ~WsClient();
  bool ok() const { return ok_; }
  int http_status() const { return http_status_; }
  void send(const std::string& text);
  // Reads messages until the accumulated text contains `needle`.
  bool read_until(const std::string& needle, long long timeout_ms);
  // Reads until the server closes; answers the close code (-1 when none).
  int wait_close(long long timeout_ms);
  std::string received;        // the text messages, joined
  std::vector<std::string> binary;  // the binary messages

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ok_ = false;
  int http_status_ = 0;
};

// A WebSocket client that reads on a thread of its own, so that a test can look at what has
// arrived so far, and send, while reading goes on.
class WsListener {
 public:
  WsListener(unsigned short port, const std::string& target);
  ~WsListener();
  bool ok() const { return ok_; }
  void send_text(const std::string& text);
  void send_binary(const std::string& data);
  std::string text() const;  // the text messages so far, joined
  std::vector<std::string> binary() const;
  // Waits until pred(text so far) holds.
  bool wait_for(const std::function<bool(const std::string&)>& pred, long long timeout_ms) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ok_ = false;
};

// Polls until pred() or the time limit.
bool eventually(const std::function<bool()>& pred, long long timeout_ms);

}  // namespace testkit
