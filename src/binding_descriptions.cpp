// The page-visible signatures of the shell's commands and typed event.

#include "bindings.hpp"
#include "name_case.hpp"

namespace larkspan {

namespace {

// The error type given for commands that can fail; commands that pass std::nullopt instead declare
// no error type.
const std::string kErrorText = "string";

ParameterDescription parameter(std::string name, std::string typescript_type) {
  // The key is derived while `name` still holds its text, because the next statement moves it
  // away. "app_name" gives the key "appName".
  std::string key = lower_camel_case(name);
  return ParameterDescription{std::move(name), std::move(key), std::move(typescript_type)};
}

CommandDescription immediate(std::string name, std::vector<ParameterDescription> parameters,
                             std::string success_type, std::optional<std::string> error_type) {
  return CommandDescription{std::move(name), false, std::move(parameters), std::move(success_type),
                            std::move(error_type)};
}

// Differs from immediate() only in setting the asynchronous flag to true.
CommandDescription asynchronous(std::string name, std::vector<ParameterDescription> parameters,
                                std::string success_type, std::optional<std::string> error_type) {
  return CommandDescription{std::move(name), true, std::move(parameters), std::move(success_type),
                            std::move(error_type)};
}

// Adds the quotes but escapes nothing, so the text must hold no quote or backslash of its own.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Builds the union from kAllInitSteps, so a step left out of that array is also absent from the
// page's type. The first two members read { phase: "server_waiting" } | { phase: "sqlite_waiting"
// }.
std::string init_step_typescript() {
  std::string out;
  for (InitStep step : kAllInitSteps) {
    // `out` is empty only before the first member, so the separator never leads or trails.
    if (!out.empty()) out += " | ";
    out += "{ phase: " + quoted(init_step_phase(step)) + " }";
  }
  return out;
}

// Gives "wayland" | "auto", quotes included, in the order of kAllDisplayBackends.
std::string display_backend_typescript() {
  std::string out;
  for (LinuxDisplayBackend backend : kAllDisplayBackends) {
    if (!out.empty()) out += " | ";
    out += quoted(display_backend_name(backend));
  }
  return out;
}

}  // namespace

Bindings collect_commands() {
  Bindings bindings;
  // The commands below refer to these types only as text, so renaming one here means changing each
  // signature that mentions it; the C++ compiler does not catch a mismatch.
  bindings.types = {
      {"InitStep", init_step_typescript()},
      {"ServerReadyData", "{ url: string; password: string | null }"},
      {"LinuxDisplayBackend", display_backend_typescript()},
      {std::string(LoadingWindowComplete::type_name), "null"},
  };
  bindings.commands = {
      immediate("get_startup_deep_links", {}, "string[]", std::nullopt),
      immediate("kill_sidecar", {}, "null", std::nullopt),
      immediate("install_cli", {}, "string", kErrorText),
      asynchronous("await_initialization", {parameter("events", "ChannelLike<InitStep>")},
                   "ServerReadyData", kErrorText),
      immediate("get_default_server_url", {}, "string | null", kErrorText),
      asynchronous("set_default_server_url", {parameter("url", "string | null")}, "null", kErrorText),
      immediate("get_display_backend", {}, "LinuxDisplayBackend | null", std::nullopt),
      immediate("set_display_backend", {parameter("backend", "LinuxDisplayBackend")}, "null",
                kErrorText),
      asynchronous("parse_markdown_command", {parameter("markdown", "string")}, "string", kErrorText),
      immediate("check_app_exists", {parameter("app_name", "string")}, "boolean", std::nullopt),
  };
  // The type name serves three times: as the event's type, as the source of its event name, and as
  // its payload type, which resolves to the null alias listed above.
  std::string event_type(LoadingWindowComplete::type_name);
  bindings.events = {{event_type, event_name_for_type(event_type), event_type}};
  return bindings;
}

}  // namespace larkspan
