#pragma once
// The shared answer of the start-up: the agent server's address and password, or an error text.

#include <optional>
#include <string>

#include "bindings.hpp"
#include "platform/channels.hpp"

namespace larkspan {

using ServerReady = platform::Result<ServerReadyData>;
using ServerReadyChannel = platform::OneShot<ServerReady>;

}  // namespace larkspan
