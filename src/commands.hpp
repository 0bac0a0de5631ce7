#pragma once
// The ten native commands the front end calls, in registration order, and their dispatcher.

#include <string_view>
#include <vector>

#include "platform/plugin.hpp"

namespace larkspan {

struct NativeCommand {
  std::string_view name;
  bool asynchronous;
  platform::CommandFn run;
};

const std::vector<NativeCommand>& native_commands();

// Routes an invocation whose name is exactly (case-sensitively) one of the ten; false otherwise,
// leaving the invocation untouched so the platform answers that the command does not exist.
bool invoke_handler(platform::Invocation& invocation);

}  // namespace larkspan
