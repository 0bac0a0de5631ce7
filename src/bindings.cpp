// JSON forms and readers of the values the shell exchanges with the page and the agent.

#include "bindings.hpp"

namespace larkspan {

using platform::Result;

// These words feed both the JSON sent to the page and the TypeScript union in the bindings, so a
// change here alters both together.
std::string_view init_step_phase(InitStep step) {
  switch (step) {
    case InitStep::ServerWaiting: return "server_waiting";
    case InitStep::SqliteWaiting: return "sqlite_waiting";
    case InitStep::Done: return "done";
  }
  // Reached only by a value outside the enumerators. Without a default case, a compiler can warn
  // when a new step is not handled above.
  return "done";
}

Json to_json(InitStep step) { return Json{{"phase", init_step_phase(step)}}; }

std::string to_json_text(InitStep step) { return to_json(step).dump(); }

Result<void> send_init_step(const platform::Channel& events, InitStep step) {
  return events.send(to_json(step));
}

Json to_json(const ServerReadyData& data) {
  return Json{{"url", data.url}, {"password", data.password ? Json(*data.password) : Json(nullptr)}};
}

// Uses ordered_json because it keeps insertion order; dumping the to_json() value would put
// "password" before "url".
std::string to_json_text(const ServerReadyData& data) {
  nlohmann::ordered_json ordered;
  ordered["url"] = data.url;
  // A missing password becomes null, while an empty one stays "", so the page can tell them apart.
  ordered["password"] = data.password ? nlohmann::ordered_json(*data.password) : nullptr;
  return ordered.dump();
}

// Every value other than Wayland is written as "auto", so a new backend needs its own branch here.
std::string_view display_backend_name(LinuxDisplayBackend backend) {
  return backend == LinuxDisplayBackend::Wayland ? "wayland" : "auto";
}

Json to_json(LinuxDisplayBackend backend) { return Json(display_backend_name(backend)); }

// No backend gives null, which is distinct from an explicit Auto, written as "auto".
Json to_json(std::optional<LinuxDisplayBackend> backend) {
  return backend ? to_json(*backend) : Json(nullptr);
}

// Looks the name up by type_name, the same key register_typed_events() registers under, so that
// call has to come first.
Result<std::string> LoadingWindowComplete::event_name(const EventRegistry& registry) {
  return registry.name_of(type_name);
}

Json to_json(const LoadingWindowComplete&) { return Json(nullptr); }

// Fails in two stages: text that is not valid JSON stops at the parser, while valid JSON such as
// {} parses and is then refused by the reader because it is not null.
Result<LoadingWindowComplete> read_loading_window_complete(std::string_view payload) {
  auto value = platform::parse_json_strict(payload);
  if (!value) return std::move(value).take_error();
  return platform::read_json<LoadingWindowComplete>(*value);
}

Result<Config> read_agent_config(std::string_view text) {
  auto value = platform::parse_json_strict(text);
  if (!value) return std::move(value).take_error();
  return platform::read_json<Config>(*value);
}

// Stops at the first failure and returns its error; events registered earlier in the loop are not
// undone.
Result<void> register_typed_events(EventRegistry& registry, const Bindings& bindings) {
  for (const auto& event : bindings.events) {
    auto registered = registry.register_event(event.type_name, event.event_name);
    if (!registered) return registered;
  }
  return platform::ok();
}

}  // namespace larkspan

namespace platform {

namespace {

// A field of a struct: absent and null both read as nullopt.
template <class T>
Result<std::optional<T>> read_field(const Json& object, const char* key) {
  auto it = object.find(key);
  // An absent key ends here, before the iterator is dereferenced. A key that is present goes to
  // the optional reader, whose errors pass through unchanged.
  if (it == object.end()) return std::optional<T>{};
  return read_json<std::optional<T>>(*it);
}

}  // namespace

Result<larkspan::LinuxDisplayBackend> JsonReader<larkspan::LinuxDisplayBackend>::read(const Json& value) {
  auto name = read_unit_variant(value, "LinuxDisplayBackend", {"wayland", "auto"});
  if (!name) return std::move(name).take_error();
  // Any accepted name but "wayland" becomes Auto, so a name added to the list above also needs a
  // case here.
  return *name == "wayland" ? larkspan::LinuxDisplayBackend::Wayland : larkspan::LinuxDisplayBackend::Auto;
}

Result<larkspan::LoadingWindowComplete> JsonReader<larkspan::LoadingWindowComplete>::read(const Json& value) {
  if (!value.is_null()) return invalid_type(value, "unit struct LoadingWindowComplete");
  return larkspan::LoadingWindowComplete{};
}

// Fields are read in turn and the first error is returned, so a bad hostname hides a bad port.
Result<larkspan::ServerConfig> JsonReader<larkspan::ServerConfig>::read(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "struct ServerConfig");
  auto hostname = read_field<std::string>(value, "hostname");
  if (!hostname) return std::move(hostname).take_error();
  auto port = read_field<std::uint32_t>(value, "port");
  if (!port) return std::move(port).take_error();
  // Dereferencing unwraps only the Result; the optional inside is stored as it is, so an absent
  // field stays nullopt.
  return larkspan::ServerConfig{std::move(*hostname), *port};
}

// {} gives a Config without a server, {"server":{}} gives a server whose hostname and port are
// both nullopt, and a top-level array is an error.
Result<larkspan::Config> JsonReader<larkspan::Config>::read(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "struct Config");
  auto server = read_field<larkspan::ServerConfig>(value, "server");
  if (!server) return std::move(server).take_error();
  return larkspan::Config{std::move(*server)};
}

}  // namespace platform
