/*
 * Polls git for the current branch of the watched directories and publishes an event when one
 * differs from the branch last seen. watch() records directories and starts a single coroutine on
 * the first call; that coroutine shares State with the VcsWatch object, so it can still wake after
 * the object is gone. stop() is final: later calls to watch() do nothing.
 */
#include "vcs_watch.hpp"

#include "app.hpp"
#include "git.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <map>

namespace lk {

namespace asio = boost::asio;

// At most this many directories are watched; the one watched longest goes first.
constexpr std::size_t kMaxWatched = 32;

struct VcsWatch::State {
  State(App& a, std::chrono::milliseconds i) : app(a), interval(i), timer(a.io) {}
  App& app;
  std::chrono::milliseconds interval;
  asio::steady_timer timer;
  std::map<std::string, std::string> branches;  // directory -> branch last seen
  std::vector<std::string> order;               // directories, first watched first
  bool running = false;
  bool stopped = false;
};

static asio::awaitable<void> poll(std::shared_ptr<VcsWatch::State> s);

VcsWatch::VcsWatch(App& app, std::chrono::milliseconds interval)
    : state_(std::make_shared<State>(app, interval)) {}

VcsWatch::~VcsWatch() { stop(); }

void VcsWatch::stop() {
  state_->stopped = true;
  state_->timer.cancel();
}

void VcsWatch::watch(const std::string& directory, const std::string& branch) {
  auto& s = *state_;
  // An interval of zero or less turns watching off.
  if (s.stopped || s.interval.count() <= 0) return;
  if (!s.branches.count(directory)) {
    s.order.push_back(directory);
    if (s.order.size() > kMaxWatched) {
      s.branches.erase(s.order.front());
      s.order.erase(s.order.begin());
    }
  }
  // Watching a directory again resets its known branch without an event and keeps its place in the
  // order.
  s.branches[directory] = branch;
  if (!s.running) {
    s.running = true;
    asio::co_spawn(s.app.io, poll(state_), asio::detached);
  }
}

static asio::awaitable<void> poll(std::shared_ptr<VcsWatch::State> s) {
  while (!s->stopped) {
    s->timer.expires_after(s->interval);
    // The tuple form returns the cancellation from stop() as an error code instead of throwing.
    co_await s->timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (s->stopped) break;
    for (auto directory : s->order) {
      auto branch = co_await git::branch(directory);
      // stop() may have run during the git call, so app must not be used after it.
      if (s->stopped) co_return;
      auto it = s->branches.find(directory);
      if (!branch || it == s->branches.end() || it->second == *branch) continue;
      it->second = *branch;
      s->app.publish(directory, "vcs.branch.updated", {{"branch", *branch}});
    }
  }
}

}  // namespace lk
