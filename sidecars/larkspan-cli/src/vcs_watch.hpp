// Watches the branch of each directory whose version control was asked for, and publishes
// "vcs.branch.updated" when it changes (a checkout made outside the server, say).
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>

namespace lk {

struct App;

class VcsWatch {
 public:
  VcsWatch(App& app, std::chrono::milliseconds interval);
  ~VcsWatch();
  VcsWatch(const VcsWatch&) = delete;
  VcsWatch& operator=(const VcsWatch&) = delete;

  // Watches the directory from now on, starting from the branch it has now.
  void watch(const std::string& directory, const std::string& branch);
  void stop();

  // Shared with the polling coroutine, which may outlive a stopped watch by one wake-up.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lk
