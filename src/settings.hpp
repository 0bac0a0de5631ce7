#pragma once
// The default agent server address (kept in the settings store) and the address named by the
// agent's own configuration.

#include <optional>
#include <string>
#include <string_view>

#include "bindings.hpp"
#include "platform/app.hpp"

namespace larkspan {

inline constexpr const char* kSettingsStore = "ferncast.settings.dat";
inline constexpr const char* kDefaultServerUrlKey = "defaultServerUrl";

// The saved default address; none when unset or not a string.
platform::Result<std::optional<std::string>> get_default_server_url(platform::App& app);
// Sets (text) or removes (none) the default address and saves the store.
platform::Result<void> set_default_server_url(platform::App& app, std::optional<std::string> url);

// Reads the whole printed configuration as one Config.
platform::Result<Config> parse_agent_config(std::string_view text);
// The address of the configured server section; prints the port line when there is a port.
std::optional<std::string> server_url_from_config(const Config& config);

}  // namespace larkspan
