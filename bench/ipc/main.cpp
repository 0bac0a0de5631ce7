// The shell with one extra plug-in for the IPC benchmark: "plugin:bench|stream" sends `count`
// messages of `size` bytes into a page channel, then resolves with the number sent.
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "lib.hpp"
#include "proxy.hpp"

namespace {

platform::Plugin bench_plugin() {
  platform::Plugin plugin;
  plugin.name = "bench";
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
                         context.permissions.allowed["bench"].insert("stream");
                       });
}
