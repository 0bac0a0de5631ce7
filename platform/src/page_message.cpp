/*
 * Turns one raw message text into a PageMessage without throwing away what a broken text still
 * reveals. Token, id and command are read from the parsed value or, after a fault, from the part
 * parsed so far. The args slot then holds an object or a failure.
 */
#include "platform/page_message.hpp"

namespace platform {

namespace {

std::optional<std::string> string_field(const Json& message, const char* key) {
  if (!message.is_object()) return std::nullopt;
  auto it = message.find(key);
  if (it == message.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::uint64_t> id_field(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  auto it = message.find("id");
  // A negative, fractional or textual id counts as absent, as a missing one does.
  if (it == message.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

std::string rejection(const std::optional<std::string>& command, const std::string& key, const std::string& reason) {
  std::string text = "invalid args";
  if (!key.empty()) text += " `" + key + "`";
  if (command) text += " for command `" + *command + "`";
  return text + ": " + reason;
}

}  // namespace

PageMessage read_page_message(std::string_view text) {
  JsonFault fault;
  auto parsed = parse_json_strict(text, kMaxJsonDepth, &fault);
  const Json& message = parsed ? *parsed : fault.partial;
  PageMessage out{string_field(message, "token"), id_field(message), string_field(message, "cmd"), Json::object()};
  // With a fault path of "args", "path", "0" the key is "path", so the rejection names that
  // argument.
  if (!parsed) {
    // The argument being read at the fault, when it was inside "args".
    std::string key = fault.where.size() >= 2 && fault.where[0] == "args" ? fault.where[1] : "";
    out.args = fail(rejection(out.command, key, parsed.error()));
    return out;
  }
  if (!message.is_object()) {
    out.args = fail(rejection(std::nullopt, "", "a message must be an object"));
    return out;
  }
  // Missing or non-object args leave the empty object set above.
  if (auto it = parsed->find("args"); it != parsed->end() && it->is_object()) out.args = std::move(*it);
  return out;
}

}  // namespace platform
