// The shell with one extra plug-in for the IPC benchmark: "plugin:bench|stream" sends `count`
// messages of `size` bytes into a page channel, then resolves with the number sent;
// "plugin:bench|mark" notes the shell's steady clock when the call arrives, and
// "plugin:bench|marks" answers the gaps between the notes in microseconds (and forgets them).
// Called back to back, each gap is one whole round trip, timed by the shell's clock rather than
// the page's millisecond one.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib.hpp"
#include "proxy.hpp"

namespace {

struct Marks {
  std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> times;
};

platform::Plugin bench_plugin() {
  platform::Plugin plugin;
  plugin.name = "bench";
  auto marks = std::make_shared<Marks>();
  plugin.commands["mark"] = platform::immediate([marks](const platform::Invocation&) -> platform::Result<platform::Json> {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(marks->mutex);
    marks->times.push_back(now);
    return platform::Json(nullptr);
  });
  plugin.commands["marks"] = platform::immediate([marks](const platform::Invocation&) -> platform::Result<platform::Json> {
    std::lock_guard lock(marks->mutex);
    platform::Json gaps = platform::Json::array();
    for (std::size_t i = 1; i < marks->times.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::micro>(marks->times[i] - marks->times[i - 1]).count());
    marks->times.clear();
    return gaps;
  });
  plugin.commands["stream"] = platform::asynchronous([](platform::Invocation inv) -> platform::Task<platform::Result<platform::Json>> {
    auto channel = inv.channel_arg("onMessage");
    if (!channel) co_return std::move(channel).take_error();
    auto count = inv.arg<std::uint64_t>("count");
    if (!count) co_return std::move(count).take_error();
    auto size = inv.arg<std::uint64_t>("size");
    if (!size) co_return std::move(size).take_error();
    const platform::Json message(std::string(*size, 'x'));
    for (std::uint64_t i = 0; i < *count; ++i)
      if (auto sent = channel->send(message); !sent) co_return std::move(sent).take_error();
    co_return platform::Json(*count);
  });
  return plugin;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  larkspan::ensure_loopback_no_proxy("NO_PROXY");
  larkspan::ensure_loopback_no_proxy("no_proxy");
  return larkspan::run(std::vector<std::string>(argv, argv + argc),
                       [](platform::Builder& builder, platform::Context& context) {
                         builder.plugin(bench_plugin());
                         for (const char* command : {"stream", "mark", "marks"}) context.permissions.allowed["bench"].insert(command);
                       });
}
