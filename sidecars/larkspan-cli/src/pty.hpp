// Pseudo-terminals: a real shell per PTY, its recent output kept for replay,
// and the connected sockets' output queues.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lk {

struct App;

struct PtyClient {
  explicit PtyClient(boost::asio::io_context& io) : wake(io) {}
  std::deque<std::string> out;
  boost::asio::steady_timer wake;
  bool ended = false;  // the PTY ended or was removed: close with 1000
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
  void kill_all();

  static constexpr std::size_t kReplayBytes = 64 * 1024;

 private:
  boost::asio::awaitable<void> read_loop(std::shared_ptr<Pty> pty);
  App& app_;
  std::map<std::string, std::shared_ptr<Pty>> ptys_;
};

}  // namespace lk
