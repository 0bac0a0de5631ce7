#pragma once
// What the application tells the platform about itself: identity, plug-in settings, permissions
// and the packed front end. Built once at start-up, read-only afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.hpp"
#include "platform/json_reader.hpp"
#include "platform/permissions.hpp"

namespace platform {

struct WindowConfig {
  std::string label;
  std::string url;
  int width = 800;
  int height = 600;
  bool create = true;  // false: the application builds this window itself
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string authors;
  std::string description;
  std::vector<WindowConfig> windows;
  Json plugin_settings = Json::object();  // keyed by plug-in name
  Permissions permissions;
  std::vector<std::uint8_t> default_icon_rgba;  // 32 x 32
  int default_icon_size = 32;
  const AssetTable* assets = nullptr;
  std::string dev_url;  // when set, pages load from this development server instead
  std::vector<std::string> media_origins;  // origins the page may play media from, besides its own
};

// Per-user folders derived from the identifier (XDG on Linux).
struct AppPaths {
  std::string data_dir;        // $XDG_DATA_HOME/<identifier>
  std::string local_data_dir;  // same as data_dir on Linux
  std::string config_dir;      // $XDG_CONFIG_HOME/<identifier>
  std::string config_root;     // $XDG_CONFIG_HOME
  std::string cache_dir;       // $XDG_CACHE_HOME/<identifier>
  std::string runtime_dir;     // $XDG_RUNTIME_DIR, or a private folder of the user's
};

AppPaths resolve_app_paths(const std::string& identifier);

}  // namespace platform
