#pragma once
// Choosing the agent server at every launch: the saved default address, the agent
// configuration's address, a server already answering on the local port, or a new one started
// with a fresh password and supervised until it is healthy.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "sidecar.hpp"

namespace larkspan {

inline constexpr const char* kLocalHost = "127.0.0.1";

// Managed only by tests: shorter waits than the real ones.
struct ConnectionTimings {
  std::chrono::milliseconds startup_deadline{30'000};
  std::chrono::milliseconds poll_pause{100};
  std::chrono::milliseconds config_limit{10'000};
};

// The connection task. Ends once the start-up answer is settled.
platform::Task<void> setup_server_connection(platform::App& app, ServerReadyChannel::Sender ready,
                                             ServerReadyChannel::SharedReceiver settled);

// The address the agent's configuration names, read from its "debug config" output.
platform::Task<std::optional<std::string>> configured_server_url(platform::App& app);

// Polls the new server until it is healthy, then prints how long that took.
platform::Task<void> wait_for_server_health(platform::App& app, std::string host, std::uint16_t port,
                                            std::string password);

// Supervises a started server: healthy within the deadline, or killed with its log as the answer.
platform::Task<void> watch_server_startup(platform::App& app, std::uint16_t port, std::string password,
                                          platform::CommandChild child, ServerReadyChannel::Sender ready);

// A random version 4 UUID in lower-case hexadecimal with hyphens.
std::string generate_password();

}  // namespace larkspan
