/*
 * Runs the CLI binary as a child process and talks to it over loopback HTTP, server-sent events
 * and WebSockets. Server picks a port, builds the child's environment, spawns the binary and by
 * default polls its health route before the test goes on. HttpClient, SseClient and WsClient do
 * their work in the calling thread, so they take in data only during a call. WsListener reads in a
 * thread of its own and shares what it received under a mutex. The deadlines use the steady clock,
 * so a change of the system time does not disturb them.
 */
#include "testkit.hpp"

#include <arpa/inet.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; child_env copies the variables from it.
extern char** environ;

namespace testkit {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

TempDir::TempDir() {
  // mkdtemp writes the final name over the X characters, so it needs this string's own writable
  // buffer.
  std::string tmpl = (fs::temp_directory_path() / "larkspan-cli-test-XXXXXX").string();
  char* p = ::mkdtemp(tmpl.data());
  if (!p) throw std::runtime_error("mkdtemp failed");
  // Symbolic links in the temporary path are resolved here, so that the path compares equal to the
  // resolved paths other programs report.
  path = fs::canonical(p);
}

TempDir::~TempDir() {
  // The error_code overloads report a failure instead of throwing; an exception that left a
  // destructor would end the program.
  std::error_code ec;
  // Work trees may be read-only; make everything writable first.
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

// Binds to port 0 on loopback, which makes the kernel choose an unused port, reads the choice back
// and closes the socket so that the child can bind to it.
unsigned short free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  unsigned short port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// The environment variable, when set, wins over the path compiled in, so the same tests can run
// against another binary.
std::string binary_path() {
  if (const char* p = std::getenv("LARKSPAN_CLI_BINARY")) return p;
  return LARKSPAN_CLI_BINARY;
}

// Builds the value of an Authorization header. Three bytes become four base64 characters: "a:b"
// gives "YTpi".
std::string basic_auth(const std::string& user, const std::string& password) {
  std::string in = user + ":" + password;
  return "Basic " + [&] {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as `i + 2 < size` because the size is unsigned: `size - 2` would wrap around for
    // inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
      // The casts keep bytes from 0x80 upwards from being sign-extended, which would spoil the
      // higher bits of the group.
      unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                   static_cast<unsigned char>(in[i + 2]);
      out += {t[(v >> 18) & 63], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    // One or two bytes may be left over. Two give three characters and one "=", so "a:" becomes
    // "YTo="; one gives two characters and "==".
    if (i < in.size()) {
      unsigned v = static_cast<unsigned char>(in[i]) << 16;
      if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
      out += t[(v >> 18) & 63];
      out += t[(v >> 12) & 63];
      out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
      out += '=';
    }
    return out;
  }();
}

static int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

// Makes a repository with one commit. The file under build/ exists on disk but is ignored, so
// tests have a file that git does not list.
void make_git_project(const fs::path& dir) {
  fs::create_directories(dir / "src");
  std::ofstream(dir / "README.md") << "# Demo project\n\nA project for the stand-in's tests.\n";
  std::ofstream(dir / "src" / "main.c") << "int main(void) { return 0; }\n";
  std::ofstream(dir / ".gitignore") << "build/\n";
  fs::create_directories(dir / "build");
  std::ofstream(dir / "build" / "out.o") << "binary";
  std::string q = "'" + dir.string() + "'";
  // A git that does not know `-b` fails the first command, and the second then uses the default
  // branch name.
  sh("git -C " + q + " init -q -b main . >/dev/null 2>&1 || git -C " + q + " init -q .");
  // The identity is given on the command line, so the commit works on a machine where git has none
  // configured.
  sh("git -C " + q + " add -A && git -C " + q +
     " -c user.email=test@example.invalid -c user.name=test commit -qm init >/dev/null");
}

// The child's environment: the parent's variables with the overrides on top. Inherited FERNCAST_
// and LARKSPAN_STANDIN_ settings are dropped, so the tests do not depend on the shell they are
// started from.
static std::vector<std::string> child_env(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto name = kv.substr(0, kv.find('='));
    // Overridden names are left out here and added below, so no name appears twice.
    if (name.rfind("FERNCAST_", 0) == 0 || name.rfind("LARKSPAN_STANDIN_", 0) == 0 || overrides.count(name)) continue;
    out.push_back(kv);
  }
  for (auto& [k, v] : overrides) out.push_back(k + "=" + v);
  return out;
}

// Starts the binary with its output on the given descriptors and returns its pid without waiting.
// The child gets duplicates, so the caller still has to close its own two.
static pid_t spawn(const std::vector<std::string>& args_in, const std::map<std::string, std::string>& env,
                   const std::string& cwd, int out_fd, int err_fd) {
  std::vector<std::string> args{binary_path()};
  args.insert(args.end(), args_in.begin(), args_in.end());
  auto envs = child_env(env);
  // argv and envp hold plain pointers into `args` and `envs`, which must therefore stay unchanged
  // until execve. Everything is allocated before the fork: another thread might hold the
  // allocator's lock at that moment, and the child could then never get it.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = ::fork();
  // The child becomes the leader of its own process group, so that wait_pid can kill it together
  // with whatever it started.
  if (pid == 0) {
    ::setpgid(0, 0);
    // Standard input is empty, so the child cannot wait for the terminal the tests run in.
    int devnull = ::open("/dev/null", O_RDONLY);
    ::dup2(devnull, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // 126 marks a directory that could not be entered and 127 a binary that could not be started.
    // _exit skips the exit handlers and buffered output copied from the parent.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Gives the exit code, or 128 plus the signal number for a killed child (SIGTERM, 15, gives 143).
// -1 means that waiting failed, and -2 that the time ran out and the child was killed.
static int wait_pid(pid_t pid, long long timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    // Does not block, so the deadline can be checked between the polls.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return -1;
    // Kills the whole group, then the process by itself in case it has not formed its group yet.
    // The blocking waitpid that follows collects it, so no zombie remains.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A file that cannot be opened gives an empty string, not an error.
static std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs the binary to its end and collects its output. Files take the output rather than pipes,
// because a full pipe would block the child while this side only waits for it.
ProcessResult run_binary(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         long long timeout_ms, const std::string& cwd) {
  TempDir tmp;
  int out = ::open((tmp.path / "out").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  int err = ::open((tmp.path / "err").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  pid_t pid = spawn(args, env, cwd, out, err);
  ::close(out);
  ::close(err);
  ProcessResult r;
  // The files are read after the child has ended, so they hold all it wrote. They vanish with
  // `tmp` on return, after their contents have been copied.
  r.exit_code = wait_pid(pid, timeout_ms);
  r.out = slurp(tmp.path / "out");
  r.err = slurp(tmp.path / "err");
  return r;
}

Server::Server(const fs::path& home, const fs::path& cwd, std::map<std::string, std::string> env_in,
               bool wait) {
  env = std::move(env_in);
  // emplace leaves an existing key alone, so a value given by the test wins over these defaults.
  env.emplace("HOME", home.string());
  env.emplace("XDG_STATE_HOME", (home / "state").string());
  env.emplace("XDG_CONFIG_HOME", (home / "config").string());
  env.emplace("LARKSPAN_STANDIN_CHUNK_MS", "1");
  port_ = free_port();
  // PORT_OVERRIDE is meant for this constructor, for instance to start again on a port used
  // before. It is erased so that the child does not see it.
  if (env.count("PORT_OVERRIDE")) {
    port_ = static_cast<unsigned short>(std::stoi(env["PORT_OVERRIDE"]));
    env.erase("PORT_OVERRIDE");
  }
  log_ = home / ("server-" + std::to_string(port_) + ".log");
  // Opened for appending: a second server with the same home and port continues the log. Both
  // output streams share the descriptor, so their lines stay in the order written.
  int fd = ::open(log_.c_str(), O_CREAT | O_WRONLY | O_APPEND, 0600);
  pid_ = spawn({"serve", "--hostname", "127.0.0.1", "--port", std::to_string(port_)}, env, cwd.string(), fd, fd);
  ::close(fd);
  // The exception carries the log, since that is where the child says why it did not start. With
  // `wait` false the server may not be listening yet when the constructor returns.
  if (wait && !wait_healthy(10000)) throw std::runtime_error("stand-in did not become healthy:\n" + output());
}

Server::~Server() { stop(); }

void Server::stop() {
  // Makes a second call harmless, as when a test stops the server before the destructor does. It
  // also matters for kill, which takes -1 to mean every process it may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (wait_pid(pid_, 5000) < -1) {
  }
  pid_ = -1;
}

// For a child that ends by itself. The pid is forgotten afterwards because it has been collected,
// and the system may give the number to another process.
int Server::wait_exit(long long timeout_ms) {
  int code = wait_pid(pid_, timeout_ms);
  pid_ = -1;
  return code;
}

bool Server::wait_healthy(long long timeout_ms) {
  std::map<std::string, std::string> h;
  // child_env drops inherited FERNCAST_ variables, so `env` alone decides whether the server asks
  // for a password. The user name falls back to "ferncast".
  if (env.count("FERNCAST_SERVER_PASSWORD"))
    h["Authorization"] = basic_auth(env.count("FERNCAST_SERVER_USERNAME") ? env["FERNCAST_SERVER_USERNAME"] : "ferncast",
                                    env["FERNCAST_SERVER_PASSWORD"]);
  return eventually(
      [&] {
        // Until the child listens, connecting throws; that counts as "not yet" and the next poll
        // tries again with a new client.
        try {
          HttpClient c(port_, h);
          return c.request("GET", "/global/health", "", {}, 1000).status == 200;
        } catch (...) {
          return false;
        }
      },
      timeout_ms);
}

std::string Server::output() const { return slurp(log_); }

// A body that is not JSON gives a discarded value instead of an exception, so the test's own
// checks report the failure.
json HttpResponse::json_body() const { return json::parse(body, nullptr, false); }

static void set_timeout(int fd, long long ms) {
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500,000. To the kernel,
  // zero means no limit, which is why callers with a remaining time pass at least 1.
  timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// One connection, kept open from request to request. When `connected` is false, the next request
// opens a new one.
struct HttpClient::Impl {
  asio::io_context io;
  tcp::socket sock{io};
  beast::flat_buffer buf;
  unsigned short port;
  std::map<std::string, std::string> defaults;
  bool connected = false;
  void connect() {
    boost::system::error_code ec;
    sock.close(ec);
    sock = tcp::socket(io);
    // Called without an error code, so a refused connection throws; wait_healthy depends on that.
    sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    sock.set_option(tcp::no_delay(true));
    // Bytes left from the old connection would be taken for the start of the next response.
    buf.clear();
    connected = true;
  }
};

HttpClient::HttpClient(unsigned short port, std::map<std::string, std::string> default_headers)
    : impl_(std::make_unique<Impl>()) {
  impl_->port = port;
  impl_->defaults = std::move(default_headers);
}

HttpClient::~HttpClient() = default;

// Sends one request and reads the whole response. An HTTP error status is returned like any other;
// exceptions are for failures of the connection.
HttpResponse HttpClient::request(const std::string& method, const std::string& target, const std::string& body,
                                 std::map<std::string, std::string> headers, long long timeout_ms) {
  // The server may have closed a kept connection since the last request, which shows only when it
  // is used, so there is a second attempt on a new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!impl_->connected) impl_->connect();
    set_timeout(impl_->sock.native_handle(), timeout_ms);
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    for (auto& [k, v] : impl_->defaults) req.set(k, v);
    // Set after the defaults, so a header given for this call replaces a default of the same name.
    for (auto& [k, v] : headers) req.set(k, v);
    if (!body.empty()) {
      req.set(http::field::content_type, "application/json");
      req.body() = body;
    }
    // Works out Content-Length from the body, so it has to come after the body is set.
    req.prepare_payload();
    boost::system::error_code ec;
    http::write(impl_->sock, req, ec);
    if (ec) {
      impl_->connected = false;
      continue;
    }
    http::response_parser<http::string_body> parser;
    // Raises Beast's own limit to 512 MiB; a response beyond the limit would fail with an error.
    parser.body_limit(512u * 1024u * 1024u);
    http::read(impl_->sock, impl_->buf, parser, ec);
    if (ec) {
      impl_->connected = false;
      // Repeats the request only when the connection ended or was reset on the first attempt.
      // Other errors, and a second failure, go to the caller.
      if (attempt == 0 && (ec == http::error::end_of_stream || ec == asio::error::connection_reset)) continue;
      throw std::runtime_error("HTTP " + method + " " + target + " failed: " + ec.message());
    }
    auto res = parser.release();
    HttpResponse out;
    out.status = static_cast<int>(res.result_int());
    out.body = res.body();
    for (auto& f : res) {
      std::string name(f.name_string());
      // Names are stored in lower case, so tests can look them up without knowing the server's
      // spelling. Of a repeated header the last value stays.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers[name] = std::string(f.value());
    }
    // The server wants this connection closed, so the next request must not reuse it.
    if (!res.keep_alive()) impl_->connected = false;
    return out;
  }
  throw std::runtime_error("HTTP " + method + " " + target + " failed: cannot send");
}

// Connects and reads up to the end of the response head. It does not throw: a failed connection,
// an early end or 10 seconds without a full head sets `ended_`.
SseClient::SseClient(unsigned short port, std::map<std::string, std::string> headers) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ended_ = true;
    return;
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string req = "GET /global/event HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n";
  for (auto& [k, v] : headers) req += k + ": " + v + "\r\n";
  req += "\r\n";
  ::send(fd_, req.data(), req.size(), MSG_NOSIGNAL);
  // Headers.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (raw_.find("\r\n\r\n") == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      ended_ = true;
      return;
    }
    pollfd p{fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      ended_ = true;
      break;
    }
    raw_.append(buf, static_cast<std::size_t>(n));
  }
  auto end = raw_.find("\r\n\r\n");
  if (end == std::string::npos) return;
  std::string head = raw_.substr(0, end);
  // What follows the blank line is already the start of the body, and it stays in `raw_` for fill.
  raw_.erase(0, end + 4);
  // The code follows "HTTP/1.1 ", which is 9 characters long; the size check makes sure that its
  // three digits are there.
  if (head.size() > 12) status_ = std::atoi(head.c_str() + 9);
  std::string lower = head;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  chunked_ = lower.find("transfer-encoding: chunked") != std::string::npos;
}

SseClient::~SseClient() {
  if (fd_ >= 0) ::close(fd_);
}

// Decodes complete chunks into text_, reading more bytes when none is complete.
bool SseClient::fill(long long timeout_ms) {
  // Moves what it can from `raw_` to `text_` and tells whether `text_` grew. An incomplete chunk
  // stays in `raw_` until more bytes arrive.
  auto decode = [this]() -> bool {
    std::size_t before = text_.size();
    if (!chunked_) {
      text_ += raw_;
      raw_.clear();
    } else {
      for (;;) {
        auto eol = raw_.find("\r\n");
        if (eol == std::string::npos) break;
        // The size is in hex: "1a" means 26 bytes, so with its line end and the closing one the
        // chunk takes 2 + 2 + 26 + 2 = 32 bytes of `raw_`.
        std::size_t size = std::stoul(raw_.substr(0, eol), nullptr, 16);
        // A chunk of size zero ends the stream.
        if (size == 0) {
          ended_ = true;
          raw_.clear();
          break;
        }
        if (raw_.size() < eol + 2 + size + 2) break;
        text_.append(raw_, eol + 2, size);
        raw_.erase(0, eol + 2 + size + 2);
      }
    }
    return text_.size() > before;
  };
  // Bytes read earlier may already hold a chunk, for example those that came with the head, so
  // they are used before waiting on the socket.
  if (decode()) return true;
  if (ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  int pr = ::poll(&p, 1, static_cast<int>(timeout_ms));
  if (pr <= 0) return false;
  char buf[65536];
  ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  // The end is noted, but the call still returns true so that next looks through `text_` once
  // more; the following call returns false.
  if (n <= 0) ended_ = true;
  else raw_.append(buf, static_cast<std::size_t>(n));
  decode();
  return true;
}

// Returns the next event that has data, or nothing when the time is up or the stream ends. A blank
// line ends an event; text after the last one waits in `text_` for the rest.
std::optional<SseEvent> SseClient::next(long long timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto pos = text_.find("\n\n");
    while (pos != std::string::npos) {
      std::string block = text_.substr(0, pos);
      text_.erase(0, pos + 2);
      SseEvent ev;
      std::string data;
      bool has_data = false;
      std::istringstream ls(block);
      std::string line;
      while (std::getline(ls, line)) {
        // Lines that begin with a colon are comments. They are counted, and a block made only of
        // them gives no event.
        if (line.rfind(":", 0) == 0) {
          ++comments;
          continue;
        }
        // One space after the colon is optional and not part of the value, so "id: 7" and "id:7"
        // both give "7".
        if (line.rfind("id:", 0) == 0) ev.id = line.substr(line.size() > 3 && line[3] == ' ' ? 4 : 3);
        if (line.rfind("data:", 0) == 0) {
          // Several data lines in one event are joined with line breaks before they are parsed.
          if (has_data) data += "\n";
          data += line.substr(line.size() > 5 && line[5] == ' ' ? 6 : 5);
          has_data = true;
        }
      }
      if (has_data) {
        ev.data = json::parse(data, nullptr, false);
        seen.push_back(ev);
        return ev;
      }
      pos = text_.find("\n\n");
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    // fill also returns false when it merely ran out of time, so only an ended stream stops the
    // loop here.
    if (!fill(left) && ended_) return std::nullopt;
  }
}

// Events that do not match are used up: a later call will not find them, so wait for events in the
// order they arrive or look in `seen`. The time limit covers the whole search, not each event.
std::optional<SseEvent> SseClient::wait_for(const std::function<bool(const SseEvent&)>& pred, long long timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    auto ev = next(left);
    if (!ev) return std::nullopt;
    if (pred(*ev)) return ev;
  }
}

struct WsClient::Impl {
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
  beast::flat_buffer buf;
};

// Failures do not throw; they leave `ok_` false, so a test can check for a refused connection.
WsClient::WsClient(unsigned short port, const std::string& target, std::optional<std::string> authorization,
                   std::map<std::string, std::string> headers)
    : impl_(std::make_unique<Impl>()) {
  boost::system::error_code ec;
  auto& sock = impl_->ws.next_layer();
  sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return;
  set_timeout(sock.native_handle(), 5000);
  // The decorator is applied to the upgrade request, the one place where headers such as
  // Authorization and Origin can be added.
  impl_->ws.set_option(websocket::stream_base::decorator([authorization, headers](websocket::request_type& req) {
    if (authorization) req.set(http::field::authorization, *authorization);
    for (auto& [name, value] : headers) req.set(name, value);
  }));
  // Kept so that the status of a refusal, such as 403, is known even though the handshake failed.
  websocket::response_type res;
  impl_->ws.handshake(res, "127.0.0.1:" + std::to_string(port), target, ec);
  http_status_ = static_cast<int>(res.result_int());
  ok_ = !ec;
  impl_->ws.text(true);
}

WsClient::~WsClient() {
  boost::system::error_code ec;
  // A socket that never opened, or that is already closed, gets no close frame.
  if (ok_ && impl_->ws.is_open()) {
    set_timeout(impl_->ws.next_layer().native_handle(), 500);
    impl_->ws.close(websocket::close_code::normal, ec);
  }
}

void WsClient::send(const std::string& text) {
  boost::system::error_code ec;
  impl_->ws.write(asio::buffer(text), ec);
}

// `received` grows over all calls, so text that came earlier is found at once, and the needle may
// be spread over several messages. Binary messages are kept apart in `binary`.
bool WsClient::read_until(const std::string& needle, long long timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (received.find(needle) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    set_timeout(impl_->ws.next_layer().native_handle(), std::max<long long>(left, 1));
    boost::system::error_code ec;
    impl_->ws.read(impl_->buf, ec);
    if (ec) return false;
    (impl_->ws.got_text() ? received : binary.emplace_back()) += beast::buffers_to_string(impl_->buf.data());
    // read appends to the buffer, so without this the next message would be stored with the old
    // one in front.
    impl_->buf.consume(impl_->buf.size());
  }
  return true;
}

// Reads until the server closes and gives the code from its close frame, or -1 for a connection
// that was cut or when no time is left. Messages met on the way are still kept.
int WsClient::wait_close(long long timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return -1;
    set_timeout(impl_->ws.next_layer().native_handle(), std::max<long long>(left, 1));
    boost::system::error_code ec;
    impl_->ws.read(impl_->buf, ec);
    if (ec == websocket::error::closed) return impl_->ws.reason().code;
    if (ec) return -1;
    (impl_->ws.got_text() ? received : binary.emplace_back()) += beast::buffers_to_string(impl_->buf.data());
    impl_->buf.consume(impl_->buf.size());
  }
}

// Once the thread runs, the socket, buffer and outbox belong to it, and other threads reach them
// through asio::post. The lock guards just `text` and `binary`, which callers read directly.
struct WsListener::Impl {
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
  beast::flat_buffer buf;
  std::thread thread;
  mutable std::mutex lock;
  std::string text;
  std::vector<std::string> binary;
  // Messages to send, one write at a time.
  std::deque<std::pair<bool, std::string>> outbox;
  bool writing = false;

  // Each finished read starts the next, so one read is pending until an error ends the chain. That
  // pending read also keeps io.run from returning.
  void read() {
    ws.async_read(buf, [this](beast::error_code ec, std::size_t) {
      if (ec) return;
      {
        std::lock_guard guard(lock);
        (ws.got_text() ? text : binary.emplace_back()) += beast::buffers_to_string(buf.data());
      }
      buf.consume(buf.size());
      read();
    });
  }
  // Beast allows one asynchronous write at a time, so `writing` holds back the next message until
  // the handler clears it.
  void write() {
    if (writing || outbox.empty()) return;
    writing = true;
    ws.text(outbox.front().first);
    // The buffer points into the front message, which therefore stays in the queue until the write
    // is done. Adding to the end of a deque does not move it.
    ws.async_write(asio::buffer(outbox.front().second), [this](beast::error_code, std::size_t) {
      outbox.pop_front();
      writing = false;
      write();
    });
  }
  // May be called from any thread. The message is queued by the io thread, which keeps the order
  // of one caller's messages and needs no lock.
  void send(bool text_message, std::string data) {
    asio::post(io, [this, text_message, data = std::move(data)]() mutable {
      outbox.emplace_back(text_message, std::move(data));
      write();
    });
  }
};

WsListener::WsListener(unsigned short port, const std::string& target) : impl_(std::make_unique<Impl>()) {
  boost::system::error_code ec;
  impl_->ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return;
  impl_->ws.handshake("127.0.0.1:" + std::to_string(port), target, ec);
  if (ec) return;
  ok_ = true;
  // The first read is started before the thread: io.run returns at once when it has no work.
  impl_->read();
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

WsListener::~WsListener() {
  // No thread was started because the connection failed, so there is nothing to stop.
  if (!impl_->thread.joinable()) return;
  // Closed on the io thread, which owns the socket. The pending read then fails, no work is left
  // and io.run returns, so the join can finish before `impl_` is destroyed.
  asio::post(impl_->io, [this] {
    boost::system::error_code ignore;
    beast::get_lowest_layer(impl_->ws).close(ignore);
  });
  impl_->thread.join();
}

void WsListener::send_text(const std::string& text) { impl_->send(true, text); }
void WsListener::send_binary(const std::string& data) { impl_->send(false, data); }

// Returns a copy, because the io thread may add to the text as soon as the lock is released.
std::string WsListener::text() const {
  std::lock_guard guard(impl_->lock);
  return impl_->text;
}

std::vector<std::string> WsListener::binary() const {
  std::lock_guard guard(impl_->lock);
  return impl_->binary;
}

// The predicate gets a copy and runs without the lock, so it may itself send messages or call
// text().
bool WsListener::wait_for(const std::function<bool(const std::string&)>& pred, long long timeout_ms) const {
  return eventually([&] { return pred(text()); }, timeout_ms);
}

// Tries the condition at once and then about every 20 ms. It is tested before the deadline, so
// even a limit of zero gives one try, and a condition that came true during the last sleep still
// counts.
bool eventually(const std::function<bool()>& pred, long long timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace testkit
