#pragma once
// A call from the page: {"token", "id", "cmd", "args"} as the page script writes it. A message is
// answered whenever it names its launch token and call id, even when the rest cannot be read, so
// that no call from the page waits forever. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json_reader.hpp"
#include "platform/result.hpp"

namespace platform {

struct PageMessage {
  // Present when the message named them before any fault.
  std::optional<std::string> token;
  std::optional<std::uint64_t> id;
  std::optional<std::string> command;
  // The arguments (an object), or the rejection text saying why the message cannot be read,
  // in the form "invalid args `key` for command `name`: reason".
  Result<Json> args;
};

// Reads a page message with the limits of parse_json_strict: at most kMaxJsonDepth levels of
// nesting, no lone UTF-16 surrogate, no repeated key. Arguments that are missing or not an object
// are an empty object.
PageMessage read_page_message(std::string_view text);

}  // namespace platform
