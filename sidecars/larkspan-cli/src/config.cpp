/*
 * Finds the program's folders and assembles its configuration by merging layers of JSON. The file
 * comes first, then the file named by FERNCAST_CONFIG, then FERNCAST_CONFIG_CONTENT, each
 * overriding the one before, and the result is laid over the defaults.
 */
#include "config.hpp"

#include "util.hpp"

#include <unistd.h>

namespace lk {

Paths resolve_paths() {
  Paths p;
  auto home = env("HOME");
  // An empty variable counts as unset, here and for the XDG folders.
  p.home = home && !home->empty() ? fs::path(*home) : fs::temp_directory_path();
  auto state = env("XDG_STATE_HOME");
  fs::path state_root = state && !state->empty() ? fs::path(*state) : p.home / ".local" / "state";
  p.state_dir = state_root / "larkspan-cli";
  auto cfg = env("XDG_CONFIG_HOME");
  fs::path cfg_root = cfg && !cfg->empty() ? fs::path(*cfg) : p.home / ".config";
  p.config_dir = cfg_root / "larkspan-cli";
  p.config_file = p.config_dir / "config.json";
  std::error_code ec;
  p.cwd = fs::current_path(ec);
  // The working folder may have been deleted, in which case home stands in.
  if (ec) p.cwd = p.home;
  return p;
}

// Objects merge member by member, while arrays and plain values are replaced whole. Patching
// {"a":{"b":1}} with {"a":{"b":null,"c":2}} gives {"a":{"c":2}}.
void merge_patch(nlohmann::json& target, const nlohmann::json& patch) {
  if (!patch.is_object()) {
    target = patch;
    return;
  }
  if (!target.is_object()) target = nlohmann::json::object();
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    if (it.value().is_null())
      target.erase(it.key());
    else
      merge_patch(target[it.key()], it.value());
  }
}

nlohmann::json default_config() {
  return {
      {"$schema", "https://larkspan.invalid/config.json"},
      {"model", "quillmark/quill-standard"},
      {"small_model", "quillmark/quill-fast"},
      {"share", "manual"},
      {"autoupdate", false},
      {"username", "stand-in"},
      {"agent", nlohmann::json::object()},
      {"command", nlohmann::json::object()},
      // Tool servers the stand-in pretends to run: enabled ones report "connected".
      {"mcp",
       {{"workspace-files", {{"type", "local"}, {"command", {"larkspan-mcp-files"}}, {"enabled", true}}},
        {"web-search", {{"type", "remote"}, {"url", "http://127.0.0.1/stand-in/mcp/search"}, {"enabled", false}}}}},
      {"provider", nlohmann::json::object()},
      {"permission", {{"edit", "ask"}, {"bash", "allow"}, {"webfetch", "allow"}}},
  };
}

// A missing or blank file counts as success and leaves out unchanged.
static bool read_json_file(const fs::path& file, nlohmann::json& out, std::string& error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  auto text = read_file(file);
  if (!text) {
    error = "cannot read " + file.string();
    return false;
  }
  if (trim(*text).empty()) return true;
  // The flags turn off exceptions, so bad input yields a discarded value, and allow comments in
  // the file.
  auto parsed = nlohmann::json::parse(*text, nullptr, false, true);
  if (parsed.is_discarded() || !parsed.is_object()) {
    error = "invalid JSON object in " + file.string();
    return false;
  }
  merge_patch(out, parsed);
  return true;
}

// A failing source is skipped and the later ones still apply; only the first error is kept. A null
// member takes back a value from an earlier source but never reaches the defaults, so the default
// shows again.
LoadedConfig load_config(const Paths& paths) {
  LoadedConfig lc;
  lc.user = nlohmann::json::object();
  read_json_file(paths.config_file, lc.user, lc.error);
  if (auto extra = env("FERNCAST_CONFIG"); extra && !extra->empty()) {
    std::string err;
    if (!read_json_file(*extra, lc.user, err) && lc.error.empty()) lc.error = err;
  }
  if (auto content = env("FERNCAST_CONFIG_CONTENT"); content && !trim(*content).empty()) {
    auto parsed = nlohmann::json::parse(*content, nullptr, false, true);
    if (parsed.is_discarded() || !parsed.is_object()) {
      if (lc.error.empty()) lc.error = "FERNCAST_CONFIG_CONTENT is not a JSON object";
    } else {
      merge_patch(lc.user, parsed);
    }
  }
  lc.merged = default_config();
  merge_patch(lc.merged, lc.user);
  return lc;
}

// Patches only the file's own content, so defaults and environment values are not written to it.
// The reloaded result can still show an environment value over the patched one.
LoadedConfig update_config_file(const Paths& paths, const nlohmann::json& patch) {
  nlohmann::json file = nlohmann::json::object();
  std::string error;
  read_json_file(paths.config_file, file, error);
  merge_patch(file, patch);
  write_file(paths.config_file, file.dump(2) + "\n");
  return load_config(paths);
}

}  // namespace lk
