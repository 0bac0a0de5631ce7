// Folders and configuration of the stand-in.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lk {

namespace fs = std::filesystem;

struct Paths {
  fs::path home;
  fs::path state_dir;    // XDG_STATE_HOME (or ~/.local/state) / larkspan-cli
  fs::path config_dir;   // XDG_CONFIG_HOME (or ~/.config) / larkspan-cli
  fs::path config_file;  // config_dir / config.json
  fs::path cwd;          // working folder at start
};

Paths resolve_paths();

struct LoadedConfig {
  nlohmann::json user;    // what the user configured (file, FERNCAST_CONFIG, FERNCAST_CONFIG_CONTENT)
  nlohmann::json merged;  // defaults overlaid by the user's configuration
  std::string error;      // a problem reading one of the sources, empty when none
};

LoadedConfig load_config(const Paths& paths);

// RFC 7396 merge patch (null removes a member).
void merge_patch(nlohmann::json& target, const nlohmann::json& patch);

// Merges a patch into the configuration file and answers the new merged configuration.
LoadedConfig update_config_file(const Paths& paths, const nlohmann::json& patch);

nlohmann::json default_config();

}  // namespace lk
