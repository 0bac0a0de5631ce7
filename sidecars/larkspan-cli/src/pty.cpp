/*
 * Starts shells on pseudo-terminals and moves their output to the attached sockets. create forks
 * the shell, registers it and starts one read_loop, which appends to the replay, fills each
 * client's queue and wakes the client. The socket side reports back through drained, acknowledged
 * and detach, which wake a loop that stopped because a queue was full. remove only signals the
 * shell and drops it from the map: the loop holds its own reference, reads to the end, reaps the
 * process, marks the clients ended and publishes the exit.
 */
#include "pty.hpp"

#include "app.hpp"
#include "ids.hpp"
#include "util.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;

json Pty::info() const {
  return {{"id", id},        {"title", title}, {"command", command},
          {"args", args},    {"cwd", cwd},     {"status", running ? "running" : "exited"},
          {"pid", pid}};
}

PtyManager::~PtyManager() { kill_all(); }

// SHELL counts only when it is set, not empty and executable; /bin/sh is the last resort and is
// returned without a check.
static std::string default_shell() {
  if (auto s = env("SHELL"); s && !s->empty() && ::access(s->c_str(), X_OK) == 0) return *s;
  if (::access("/bin/bash", X_OK) == 0) return "/bin/bash";
  return "/bin/sh";
}

json PtyManager::create(const std::string& directory, const json& body) {
  auto pty = std::make_shared<Pty>();
  pty->id = ids::ascending("pty");
  pty->directory = directory;
  pty->command = body.contains("command") && body["command"].is_string() && !body["command"].get<std::string>().empty()
                     ? body["command"].get<std::string>()
                     : default_shell();
  if (body.contains("args") && body["args"].is_array())
    for (auto& a : body["args"])
      if (a.is_string()) pty->args.push_back(a);
  // A login shell is the default only when the request has no args key: "/bin/bash" alone runs as
  // "/bin/bash -l", while an empty args list runs it bare.
  if (!body.contains("args") && (pty->command.ends_with("bash") || pty->command.ends_with("zsh")))
    pty->args.push_back("-l");
  pty->cwd = body.contains("cwd") && body["cwd"].is_string() && !body["cwd"].get<std::string>().empty()
                 ? body["cwd"].get<std::string>()
                 : directory;
  pty->title = body.contains("title") && body["title"].is_string() ? body["title"].get<std::string>()
                                                                    : std::string("Terminal");
  std::error_code ec;
  // Checked before the fork, where it can still become a 400; a chdir that fails in the child
  // shows only as exit code 127.
  if (!fs::is_directory(pty->cwd, ec)) throw_bad_request("No such folder: " + pty->cwd);

  // Everything the child needs is prepared before fork.
  std::vector<std::string> envs;
  std::map<std::string, std::string> extra{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
  if (body.contains("env") && body["env"].is_object())
    for (auto it = body["env"].begin(); it != body["env"].end(); ++it)
      if (it.value().is_string()) extra[it.key()] = it.value();
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto name = kv.substr(0, kv.find('='));
    // A name in extra is skipped here so that it appears once, with the value from extra. The two
    // server variables are not inherited by the shell.
    if (extra.count(name) || name == "FERNCAST_SERVER_PASSWORD" || name == "FERNCAST_SERVER_USERNAME") continue;
    envs.push_back(kv);
  }
  for (auto& [k, v] : extra) envs.push_back(k + "=" + v);
  // These are pointers into the strings of envs, so envs must be complete first: a later push_back
  // could move the strings. The same holds for argv and argv_s.
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s{pty->command};
  for (auto& a : pty->args) argv_s.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string cwd = pty->cwd;

  struct winsize ws{};
  ws.ws_row = pty->rows;
  ws.ws_col = pty->cols;
  int master = -1;
  // Between fork and exec the child only makes plain system calls. If another thread held the heap
  // lock at the fork, an allocation in the child could wait for ever.
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) throw HttpError(500, "PtyError", std::string("forkpty failed: ") + std::strerror(errno));
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  pty->pid = pid;
  pty->fd = master;
  // The descriptor owns the file from here on. pty->fd is a plain copy for write and ioctl, and is
  // set to -1 once the descriptor is closed.
  pty->sd = std::make_unique<asio::posix::stream_descriptor>(app_.io, master);
  pty->resume = std::make_unique<asio::steady_timer>(app_.io);
  // Registered before the loop starts, because the loop holds back output only while the id is in
  // the map.
  ptys_[pty->id] = pty;
  asio::co_spawn(app_.io, read_loop(pty), asio::detached);
  auto info = pty->info();
  app_.publish(directory, "pty.created", {{"info", info}});
  return info;
}

json PtyManager::update(const std::string& id, const json& body) {
  auto pty = get(id);
  if (!pty) throw_not_found("Terminal not found: " + id);
  if (body.contains("title") && body["title"].is_string()) pty->title = body["title"];
  if (body.contains("size") && body["size"].is_object()) {
    auto rows = body["size"].value("rows", 0), cols = body["size"].value("cols", 0);
    // Both sizes must be in 1..9999, which fits an unsigned short; otherwise the old size stays,
    // and the update is still published.
    if (rows > 0 && cols > 0 && rows < 10000 && cols < 10000) {
      pty->rows = static_cast<unsigned short>(rows);
      pty->cols = static_cast<unsigned short>(cols);
      struct winsize ws{};
      ws.ws_row = pty->rows;
      ws.ws_col = pty->cols;
      if (pty->fd >= 0) ::ioctl(pty->fd, TIOCSWINSZ, &ws);
    }
  }
  auto info = pty->info();
  app_.publish(pty->directory, "pty.updated", {{"info", info}});
  return info;
}

bool PtyManager::remove(const std::string& id) {
  auto it = ptys_.find(id);
  if (it == ptys_.end()) return false;
  auto pty = it->second;
  ptys_.erase(it);
  if (pty->resume) pty->resume->cancel();
  // The child leads its own session, so its pid is also its process group: the negative pid
  // reaches the group, the plain one the shell itself.
  if (pty->running && pty->pid > 0) {
    ::kill(-pty->pid, SIGHUP);
    ::kill(pty->pid, SIGHUP);
  }
  return true;
}

std::shared_ptr<Pty> PtyManager::get(const std::string& id) const {
  auto it = ptys_.find(id);
  return it == ptys_.end() ? nullptr : it->second;
}

void PtyManager::write(Pty& pty, const std::string& data) {
  if (!pty.running || pty.fd < 0) return;
  std::size_t off = 0;
  int spins = 0;
  while (off < data.size()) {
    ssize_t n = ::write(pty.fd, data.data() + off, data.size() - off);
    if (n > 0) {
      off += static_cast<std::size_t>(n);
      continue;
    }
    // The descriptor does not block, so a full terminal is polled, at most 100 times for 10 ms
    // (about a second) per call. The calling thread waits meanwhile.
    if (n < 0 && (errno == EAGAIN || errno == EINTR) && spins++ < 100) {
      struct pollfd pfd{pty.fd, POLLOUT, 0};
      ::poll(&pfd, 1, 10);
      continue;
    }
    break;
  }
}

std::shared_ptr<PtyClient> PtyManager::attach(Pty& pty) {
  auto c = std::make_shared<PtyClient>(app_.io);
  if (!pty.replay.empty()) {
    c->out.push_back(pty.replay);
    c->queued = pty.replay.size();
  }
  if (!pty.running) c->ended = true;
  pty.clients.push_back(c);
  return c;
}

void PtyManager::detach(Pty& pty, const std::shared_ptr<PtyClient>& client) {
  std::erase(pty.clients, client);
  // The client that left may have been the full one the loop was waiting for.
  if (pty.resume) pty.resume->cancel();
}

PtyClient::PtyClient(boost::asio::io_context& io) : wake(io), window(PtyManager::kFlowWindow) {}

bool PtyClient::full() const { return backlog() >= (flow ? window : PtyManager::kQueueLimit); }

void PtyManager::drained(Pty& pty, PtyClient& client, std::string_view chunk) {
  // Capped at what is queued, since the unsigned count would wrap round below zero.
  client.queued -= std::min(chunk.size(), client.queued);
  client.sent += utf16_length(chunk);
  if (!client.full() && pty.resume) pty.resume->cancel();
}

void PtyManager::acknowledged(Pty& pty, PtyClient& client, std::uint64_t total, std::optional<std::uint64_t> window) {
  // With 400 parsed and 1000 sent, a total of 300 stays at 400 and one of 5000 becomes 1000. That
  // keeps parsed <= sent, so the subtraction in backlog cannot wrap.
  client.flow = true;
  // Counts only grow, and never past what was sent.
  client.parsed = std::clamp(total, client.parsed, client.sent);
  if (window) client.window = std::clamp<std::uint64_t>(*window, kMinFlowWindow, kMaxFlowWindow);
  if (!client.full() && pty.resume) pty.resume->cancel();
}

static bool some_socket_full(const Pty& pty) {
  for (auto& c : pty.clients)
    if (c->full()) return true;
  return false;
}

asio::awaitable<void> PtyManager::read_loop(std::shared_ptr<Pty> pty) {
  char buf[16384];
  for (;;) {
    // A removed PTY is read to its end whatever its sockets hold, so that its shell is reaped.
    while (some_socket_full(*pty) && pty->fd >= 0 && ptys_.count(pty->id)) {
      // The timer never expires by itself: cancelling it is the wake-up. The loop then checks
      // every client again, as another may still be full.
      pty->resume->expires_at(asio::steady_timer::time_point::max());
      co_await pty->resume->async_wait(asio::as_tuple(asio::use_awaitable));
    }
    auto [ec, n] = co_await pty->sd->async_read_some(asio::buffer(buf), asio::as_tuple(asio::use_awaitable));
    if (n > 0) {
      std::string text = sanitize_utf8(std::string_view(buf, n), &pty->utf8_carry);
      if (!text.empty()) {
        pty->replay += text;
        if (pty->replay.size() > kReplayBytes) {
          // With 17,000 bytes the cut starts at 616, then moves forward over UTF-8 continuation
          // bytes, so the replay begins on a whole character and never exceeds the limit.
          std::size_t cut = pty->replay.size() - kReplayBytes;
          while (cut < pty->replay.size() && (static_cast<unsigned char>(pty->replay[cut]) & 0xC0) == 0x80) ++cut;
          pty->replay.erase(0, cut);
        }
        for (auto& c : pty->clients) {
          c->out.push_back(text);
          c->queued += text.size();
          c->wake.cancel();
        }
      }
    }
    // Tested after the bytes are handled, so output that arrives together with an error is kept.
    // On Linux the read fails once the shell's side is closed.
    if (ec) break;
  }
  boost::system::error_code ignore;
  pty->sd->close(ignore);
  pty->fd = -1;
  // Reap the shell.
  asio::steady_timer t(app_.io);
  int status = 0;
  for (int i = 0;; ++i) {
    pid_t r = ::waitpid(pty->pid, &status, WNOHANG);
    if (r == pty->pid || r < 0) break;
    // Reached after about 20 × 2 ms + 180 × 10 ms, so some 1.8 seconds: a shell that closed its
    // terminal but lives on is then killed, once.
    if (i == 200) {
      ::kill(-pty->pid, SIGKILL);
      ::kill(pty->pid, SIGKILL);
    }
    t.expires_after(std::chrono::milliseconds(i < 20 ? 2 : 10));
    co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  // Cleared only after the reaping, so that remove and kill_all stop signalling a pid the system
  // may give to another process.
  pty->running = false;
  // Death by a signal follows the shell convention: SIGKILL (9) gives 137.
  pty->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0);
  for (auto& c : pty->clients) {
    c->ended = true;
    c->wake.cancel();
  }
  ptys_.erase(pty->id);
  app_.publish(pty->directory, "pty.exited", {{"id", pty->id}, {"exitCode", pty->exit_code}});
}

void PtyManager::kill_all() {
  for (auto& [id, pty] : ptys_)
    if (pty->running && pty->pid > 0) {
      ::kill(-pty->pid, SIGKILL);
      ::kill(pty->pid, SIGKILL);
    }
}

}  // namespace lk
