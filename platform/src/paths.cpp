/*
 * Works out an application's folders from the XDG variables, falling back to the usual places
 * under HOME. Only the runtime folder is created here, and only when XDG_RUNTIME_DIR gives no
 * absolute path.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/context.hpp"

namespace platform {

namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // XDG says relative values are invalid and must be ignored.
  if (value && *value == '/') return value;
  return fallback;
}

}  // namespace

AppPaths resolve_app_paths(const std::string& identifier) {
  const char* home_env = std::getenv("HOME");
  std::string home = home_env ? home_env : "/tmp";
  AppPaths paths;
  std::string data_home = env_or("XDG_DATA_HOME", home + "/.local/share");
  std::string config_home = env_or("XDG_CONFIG_HOME", home + "/.config");
  std::string cache_home = env_or("XDG_CACHE_HOME", home + "/.cache");
  // With identifier "app" and XDG_DATA_HOME unset, a HOME of /home/u gives
  // /home/u/.local/share/app.
  paths.data_dir = data_home + "/" + identifier;
  paths.local_data_dir = paths.data_dir;
  paths.config_root = config_home;
  paths.config_dir = config_home + "/" + identifier;
  paths.cache_dir = cache_home + "/" + identifier;
  std::string runtime = env_or("XDG_RUNTIME_DIR", "");
  // The empty fallback marks a variable that is unset, empty or relative; the user id keeps users'
  // folders apart under the shared /tmp.
  if (runtime.empty()) {
    // A private folder of the user's: 0700, owned by us.
    runtime = "/tmp/" + identifier + "-" + std::to_string(getuid());
    ::mkdir(runtime.c_str(), 0700);
  }
  paths.runtime_dir = runtime;
  return paths;
}

}  // namespace platform
