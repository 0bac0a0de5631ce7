/*
 * Keeps one string in the settings store and turns the server section of a parsed configuration
 * into an http address. The getter and the setter both start with open_settings, which gives them
 * either the store or a finished error text that they pass on unchanged. The two configuration
 * functions do not touch the store.
 */
#include "settings.hpp"

#include <iostream>

#include "platform/plugins/store.hpp"

namespace larkspan {

namespace {

platform::Result<std::shared_ptr<platform::Store>> open_settings(platform::App& app) {
  auto* stores = app.try_state<platform::StoreCollection>();
  if (!stores) return platform::fail("Failed to open settings store: the settings store is not available");
  auto store = stores->open(kSettingsStore);
  if (!store) return platform::fail("Failed to open settings store: " + store.error());
  return store;
}

}  // namespace

platform::Result<std::optional<std::string>> get_default_server_url(platform::App& app) {
  auto store = open_settings(app);
  if (!store) return std::move(store).take_error();
  auto value = (*store)->get(kDefaultServerUrlKey);
  // A missing key and a value of another type both read as unset, so an error here always means
  // that the store could not be opened.
  if (!value || !value->is_string()) return std::optional<std::string>{};
  return std::optional<std::string>{value->get<std::string>()};
}

platform::Result<void> set_default_server_url(platform::App& app, std::optional<std::string> url) {
  auto store = open_settings(app);
  if (!store) return std::move(store).take_error();
  if (url) (*store)->set(kDefaultServerUrlKey, platform::Json(*url));
  else (*store)->erase(kDefaultServerUrlKey);
  if (auto saved = (*store)->save(); !saved) return platform::fail("Failed to save settings: " + saved.error());
  return platform::ok();
}

platform::Result<Config> parse_agent_config(std::string_view text) { return read_agent_config(text); }

std::optional<std::string> server_url_from_config(const Config& config) {
  // Without a port there is no address, even when a host name is configured.
  if (!config.server || !config.server->port) return std::nullopt;
  std::uint32_t port = *config.server->port;
  std::cout << "server.port found in FC config: " << port << std::endl;
  std::string host;
  if (!config.server->hostname) host = "127.0.0.1";
  else {
    const std::string& name = *config.server->hostname;
    if (name == "0.0.0.0") host = "127.0.0.1";
    else if (name == "::") host = "[::1]";
    else if (name.find(':') != std::string::npos && name.rfind('[', 0) != 0) host = "[" + name + "]";
    else host = name;
  }
  return "http://" + host + ":" + std::to_string(port);
}

}  // namespace larkspan
