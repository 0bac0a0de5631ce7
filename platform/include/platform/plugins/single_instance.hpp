#pragma once
// Single-instance forwarding (plug-in "single-instance"). The first instance listens on a local
// socket private to the user; a later launch hands it its whole argument list and working folder
// and exits with status 0 before any window exists. The first instance runs the handler on the
// main thread.
//
// The socket lives in the user's run-time folder ($XDG_RUNTIME_DIR, or the private fallback
// folder, whose owner and mode are checked); the socket file is 0600, and connections from
// another user id are ignored.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugin.hpp"
#include "platform/result.hpp"

namespace platform {

class App;

namespace single_instance {

// A hand-over message larger than this is refused.
inline constexpr std::size_t kMaxMessageBytes = 1 << 20;

struct Launch {
  std::vector<std::string> args;
  std::string cwd;
  bool operator==(const Launch&) const = default;
};

// Frame: four bytes of length (big-endian), then {"args": [...], "cwd": "..."}.
Result<std::string> encode(const Launch& launch);
Result<Launch> decode(std::string_view body);

// Accepts the folder for the socket: a real folder (not a link) owned by `uid`; with
// `private_only`, also without any access for group and others.
Result<void> check_folder(const std::string& folder, uid_t uid, bool private_only);

// Whether the peer of a connected local socket runs as `uid` (SO_PEERCRED).
bool peer_is_user(int fd, uid_t uid);

// Tries to hand `launch` to a running first instance listening on `socket_path`. True when it was
// delivered; false when nobody listens there.
Result<bool> hand_over(const std::string& socket_path, const Launch& launch);

// The first instance's side: owns the listening socket, accepts on the run time, and calls
// `on_launch` (on a worker) with every launch received from a peer of `uid`.
class Listener {
 public:
  using Handler = std::function<void(Launch)>;
  ~Listener();
  // Binds `socket_path` (replacing a stale socket of a crashed instance) and starts accepting.
  static Result<std::unique_ptr<Listener>> start(Runtime& runtime, const std::string& socket_path, uid_t uid,
                                                 Handler on_launch);
  void stop();

  struct State;

 private:
  explicit Listener(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Where the socket of `identifier` lives, after checking the folder.
Result<std::string> socket_path(const App& app);

}  // namespace single_instance

// Runs `on_second_instance(app, args, cwd)` on the main thread when another launch hands over.
Plugin single_instance_plugin(
    std::function<void(App&, std::vector<std::string> args, std::string cwd)> on_second_instance);

}  // namespace platform
