// Pseudo-terminals: a real shell per PTY, its recent output kept for replay,
// and the connected sockets' output queues.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

struct App;

struct PtyClient {
  explicit PtyClient(boost::asio::io_context& io);
  std::deque<std::string> out;
  std::size_t queued = 0;  // bytes in `out`
  boost::asio::steady_timer wake;
  bool ended = false;  // the PTY ended or was removed: close with 1000
  // Flow control, on once the page has acknowledged output: what was sent and what the page says
  // it has parsed, both in UTF-16 code units since the socket opened (the page's string lengths).
  bool flow = false;
  std::uint64_t sent = 0;
  std::uint64_t parsed = 0;
  // The most output let stand unparsed: the offer's window until the page asks for another.
  std::uint64_t window;
  // Output waiting here, and with flow control also output sent and not yet parsed.
  std::uint64_t backlog() const { return queued + (flow ? sent - parsed : 0); }
  bool full() const;
};

struct Pty {
  std::string id, title, command, cwd, directory;
  std::vector<std::string> args;
  int pid = -1;
  int fd = -1;
  bool running = true;
  int exit_code = 0;
  unsigned short rows = 24, cols = 80;
  std::string replay;
  std::string utf8_carry;
  std::unique_ptr<boost::asio::posix::stream_descriptor> sd;
  std::vector<std::shared_ptr<PtyClient>> clients;
  // Woken when a socket's queue drains, while reading waits for a slow socket.
  std::unique_ptr<boost::asio::steady_timer> resume;
  nlohmann::json info() const;
};

class PtyManager {
 public:
  explicit PtyManager(App& app) : app_(app) {}
  ~PtyManager();

  nlohmann::json create(const std::string& directory, const nlohmann::json& body);
  nlohmann::json update(const std::string& id, const nlohmann::json& body);
  bool remove(const std::string& id);
  std::shared_ptr<Pty> get(const std::string& id) const;
  void write(Pty& pty, const std::string& data);
  std::shared_ptr<PtyClient> attach(Pty& pty);
  void detach(Pty& pty, const std::shared_ptr<PtyClient>& client);
  // A socket took `chunk` off its queue to send it.
  void drained(Pty& pty, PtyClient& client, std::string_view chunk);
  // The page has parsed `total` code units of the socket's output (flow control), and may ask
  // for another window, which is kept within kMinFlowWindow..kMaxFlowWindow.
  void acknowledged(Pty& pty, PtyClient& client, std::uint64_t total, std::optional<std::uint64_t> window = {});
  void kill_all();

  // The replay must fit in the 16,384-character tail that a reconnecting page keeps, or the page
  // cannot find where its saved screen ends in it.
  static constexpr std::size_t kReplayBytes = 16 * 1024;
  // Reading a PTY stops while one of its sockets has this much waiting, so that a flood of output
  // is held back by the shell's own writes instead of growing in memory.
  static constexpr std::size_t kQueueLimit = 1024 * 1024;
  // With a page that acknowledges what it has parsed, reading stops while this much is waiting
  // here or unparsed in the page, so that Ctrl+C in a flood shows its prompt after at most this
  // much output (a web socket's own buffers hold megabytes, which the page would parse first).
  // Less would leave a page waiting for output on a loaded machine, where an acknowledgement's
  // way through the browser and back takes tens of milliseconds.
  static constexpr std::size_t kFlowWindow = 512 * 1024;
  // The windows a page may ask for. A page that parses fast asks for more, so that the way of an
  // acknowledgement and of the output it lets through never leaves it waiting; the most bounds
  // what a page can make the stand-in hold back from the shell's writes.
  static constexpr std::size_t kMinFlowWindow = 64 * 1024;
  static constexpr std::size_t kMaxFlowWindow = 8 * 1024 * 1024;

 private:
  boost::asio::awaitable<void> read_loop(std::shared_ptr<Pty> pty);
  App& app_;
  std::map<std::string, std::shared_ptr<Pty>> ptys_;
};

}  // namespace lk
