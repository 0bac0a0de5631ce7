#pragma once
// The values the shell and the page exchange, with their JSON forms and readers, and the
// descriptions of the ten page commands and the one typed event, from which the command table,
// the event registry and the page's bindings module (web/src/desktop/bindings.ts) are built.
//
// The shell writes JSON compactly, keys in the order declared here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "event_registry.hpp"
#include "platform/invoke.hpp"
#include "platform/json_reader.hpp"
#include "platform/result.hpp"

namespace larkspan {

using Json = platform::Json;

// ---------------------------------------------------------------- start-up steps

// Written as {"phase":"server_waiting"}, {"phase":"sqlite_waiting"} or {"phase":"done"}.
enum class InitStep { ServerWaiting, SqliteWaiting, Done };
inline constexpr InitStep kAllInitSteps[] = {InitStep::ServerWaiting, InitStep::SqliteWaiting,
                                             InitStep::Done};

std::string_view init_step_phase(InitStep step);
Json to_json(InitStep step);
std::string to_json_text(InitStep step);

// Sends one step into the page's callback channel (the "events" argument of
// await_initialization).
platform::Result<void> send_init_step(const platform::Channel& events, InitStep step);

// ---------------------------------------------------------------- server-ready answer

// The address of the agent server the page is to use. `password` is set only for a server the
// shell started itself; it is written as null otherwise, never left out.
struct ServerReadyData {
  std::string url;
  std::optional<std::string> password;
};

Json to_json(const ServerReadyData& data);
// {"url":"...","password":...}: "url" first. (platform::Json itself orders keys by name.)
std::string to_json_text(const ServerReadyData& data);

// ---------------------------------------------------------------- display backend

// Written as "wayland" or "auto"; "no backend" is written as null.
enum class LinuxDisplayBackend { Wayland, Auto };
inline constexpr LinuxDisplayBackend kAllDisplayBackends[] = {LinuxDisplayBackend::Wayland,
                                                              LinuxDisplayBackend::Auto};

std::string_view display_backend_name(LinuxDisplayBackend backend);
Json to_json(LinuxDisplayBackend backend);
Json to_json(std::optional<LinuxDisplayBackend> backend);

// ---------------------------------------------------------------- the typed event

// Payload of "loading-window-complete"; its JSON form is null.
struct LoadingWindowComplete {
  static constexpr std::string_view type_name = "LoadingWindowComplete";
  // The registered event name ("Event ... not found in registry!" when never registered).
  static platform::Result<std::string> event_name(const EventRegistry& registry);
};

Json to_json(const LoadingWindowComplete&);
// Reads an event payload text: null, with only blanks, tabs, CR and LF around it.
platform::Result<LoadingWindowComplete> read_loading_window_complete(std::string_view payload);

// ---------------------------------------------------------------- agent configuration

// The part of the agent's configuration the shell reads. Absent keys and null values are
// nullopt; all other keys are ignored.
struct ServerConfig {
  std::optional<std::string> hostname;
  std::optional<std::uint32_t> port;  // not limited to 65535 here
};

struct Config {
  std::optional<ServerConfig> server;
};

// Reads the whole text as one configuration; any error leaves no partial result.
platform::Result<Config> read_agent_config(std::string_view text);

// ---------------------------------------------------------------- binding descriptions

struct ParameterDescription {
  std::string name;             // as the shell names it: "app_name"
  std::string key;              // the payload key the page sends: "appName"
  std::string typescript_type;  // "string"
};

struct CommandDescription {
  std::string name;  // "check_app_exists"
  bool asynchronous = false;
  std::vector<ParameterDescription> parameters;  // page-visible only, in order
  std::string success_type;                      // TypeScript
  std::optional<std::string> error_type;         // "string" for the fallible commands
};

struct EventDescription {
  std::string type_name;     // "LoadingWindowComplete"
  std::string event_name;    // "loading-window-complete"
  std::string payload_type;  // TypeScript
};

// A shared type as the page declares it: `export type <name> = <typescript>`.
struct TypeDescription {
  std::string name;
  std::string typescript;
};

struct Bindings {
  std::vector<TypeDescription> types;
  std::vector<CommandDescription> commands;  // in registration order
  std::vector<EventDescription> events;
};

// The ten commands in registration order, the one typed event and the shared types.
Bindings collect_commands();

// Registers every typed event of `bindings` as the application's own (no plug-in prefix).
platform::Result<void> register_typed_events(EventRegistry& registry, const Bindings& bindings);

}  // namespace larkspan

namespace platform {

template <>
struct JsonReader<larkspan::LinuxDisplayBackend> {
  static Result<larkspan::LinuxDisplayBackend> read(const Json& value);
};
template <>
struct JsonReader<larkspan::LoadingWindowComplete> {
  static Result<larkspan::LoadingWindowComplete> read(const Json& value);
};
template <>
struct JsonReader<larkspan::ServerConfig> {
  static Result<larkspan::ServerConfig> read(const Json& value);
};
template <>
struct JsonReader<larkspan::Config> {
  static Result<larkspan::Config> read(const Json& value);
};

}  // namespace platform
