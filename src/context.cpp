/*
 * Assembles the constant description of the application that the platform starts from: identity,
 * main window, plug-in settings, page permissions, icon and assets. Permissions and icon are
 * computed by functions without input, while update and feed addresses come from the build
 * settings. Those addresses are checked at the end, so a badly configured build yields an error
 * instead of a context.
 */
#include "context.hpp"

#include <cmath>

#include "build_settings.hpp"
#include "release_feed.hpp"

namespace larkspan {

namespace {

using CommandList = std::initializer_list<const char*>;

// Adds to the plug-in's set and creates it on first use, so a repeated call for the same plug-in
// extends its list rather than replacing it.
void allow(platform::Permissions& p, const char* plugin, CommandList commands) {
  auto& set = p.allowed[plugin];
  for (const char* command : commands) set.insert(command);
}

}  // namespace

// Fills two kinds of table: which commands each plug-in accepts, and, for some of them, which
// addresses or paths those commands may be given. Scope keys are either a plug-in name or a
// plug-in and a command joined by "|".
platform::Permissions application_permissions() {
  platform::Permissions p;
  allow(p, "app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
                   "platform_version"});
  allow(p, "clipboard-manager", {"read_image"});
  allow(p, "decorations", {"show_snap_overlay"});
  allow(p, "deep-link", {"get_current"});
  allow(p, "dialog", {"ask", "confirm", "message", "open", "save"});
  allow(p, "event", {"emit", "emit_to", "listen", "unlisten"});
  allow(p, "http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"});
  allow(p, "image", {"from_bytes", "from_path", "new", "rgba", "size"});
  allow(p, "menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                    "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                    "set_checked", "set_enabled", "set_icon", "set_text", "text"});
  allow(p, "notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                            "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                            "register_action_types", "register_listener", "remove_active", "request_permission",
                            "show"});
  allow(p, "opener", {"open_path", "open_url", "reveal_item_in_dir"});
  allow(p, "os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"});
  allow(p, "path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                    "resolve_directory"});
  allow(p, "process", {"exit", "restart"});
  allow(p, "resources", {"close"});
  allow(p, "shell", {"open"});
  allow(p, "store", {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
                     "reset", "save", "set", "values"});
  allow(p, "tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                    "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
  allow(p, "updater", {"check", "download", "download_and_install", "install"});
  allow(p, "webview", {"get_all_webviews", "internal_toggle_devtools", "set_webview_zoom", "webview_position",
                       "webview_size"});
  allow(p, "window-state", {"filename", "restore_state", "save_window_state"});
  allow(p, "window", {"available_monitors", "center", "close", "current_monitor", "cursor_position",
                      "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                      "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                      "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
                      "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size",
                      "primary_monitor", "scale_factor", "set_focus", "set_size", "set_theme", "show",
                      "start_dragging", "theme", "title", "toggle_maximize", "unminimize"});

  const std::vector<std::string> fetch_urls{"http://*", "https://*", "http://*:*/*"};
  // Names the same five commands as the "http" list above. Scopes are stored per command, so one
  // added there needs an entry here to get these addresses as well.
  for (const char* command : {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"})
    p.url_scopes[std::string("http|") + command] = fetch_urls;
  p.url_scopes["opener"] = {"mailto:*", "tel:*", "http://*", "https://*"};
  auto& paths = p.path_scopes["opener|open_path"];
  // Each pattern is entered twice, once with the flag false and once with it true, so the four
  // patterns make eight entries.
  for (const char* glob : {"**/*", "/**/*", "**/.*/*/**", "/**/.*/*/**"}) {
    paths.push_back({glob, false});
    paths.push_back({glob, true});
  }
  return p;
}

std::vector<std::uint8_t> default_window_icon() {
  // A violet disc with a pale centre: the application's mark at window-icon size.
  constexpr int side = 32;
  // Rows run from top to bottom with four bytes per pixel, 4096 bytes in all. Starting from zero
  // makes every pixel the loop skips fully transparent.
  std::vector<std::uint8_t> rgba(side * side * 4, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Adding 0.5 measures from the middle of the pixel, which keeps the disc symmetric about 16:
      // column 0 lies at -15.5 and column 31 at +15.5.
      double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
      double r = std::sqrt(dx * dx + dy * dy);
      auto* px = &rgba[(y * side + x) * 4];
      // Cuts off what lies outside the disc: a corner pixel has r of about 21.9 and stays
      // transparent. It also keeps `t` at or below 1 for the colours below.
      if (r > 15.5) continue;
      // Runs from 0 at the centre to 1 at the rim and blends the colour from (228, 214, 255) to
      // (108, 64, 215). All values stay within 0 to 255, so the casts to a byte cannot overflow.
      double t = r / 15.5;
      px[0] = static_cast<std::uint8_t>(228 - 120 * t);
      px[1] = static_cast<std::uint8_t>(214 - 150 * t);
      px[2] = static_cast<std::uint8_t>(255 - 40 * t);
      // Softens the edge over the last pixel of radius: opaque up to 14.5, then falling to 0 at
      // 15.5. At r = 15 the alpha is 127.5, stored as 127.
      px[3] = static_cast<std::uint8_t>(r > 14.5 ? 255 * (15.5 - r) : 255);
    }
  }
  return rgba;
}

// The context keeps only the address of `assets`, so the table must outlive it.
platform::Result<platform::Context> generate_context(const platform::AssetTable& assets) {
  platform::Context context;
  context.product_name = kProductName;
  context.version = kVersion;
  context.identifier = kIdentifier;
  context.authors = "Quillmark";
  context.description = "Made in india";
  context.windows.push_back({.label = "main", .url = "index.html", .width = 800, .height = 600, .create = false});
  // Without an update endpoint the list is an empty array rather than an array holding an empty
  // string; the check further down relies on that to tell the two cases apart.
  context.plugin_settings = {
      {"deep-link", {{"desktop", {{"schemes", {"larkspan"}}}}}},
      {"updater",
       {{"endpoints", build_settings::update_endpoint.empty() ? platform::Json::array()
                                                              : platform::Json::array({build_settings::update_endpoint})},
        {"pubkey", build_settings::update_public_key}}},
  };
  context.permissions = application_permissions();
  context.default_icon_rgba = default_window_icon();
  // Has to match `side` in default_window_icon, since the pixel buffer carries no dimensions of
  // its own.
  context.default_icon_size = 32;
  context.assets = &assets;
  context.dev_url = build_settings::dev_url;
  if (auto feed = release_feed_origin()) context.media_origins.push_back(*feed);
  if (!context.plugin_settings["updater"]["endpoints"].empty() &&
      build_settings::update_endpoint.rfind("https://", 0) != 0)
    return platform::fail("the update endpoint must use https: " + std::string(build_settings::update_endpoint));
  // An empty host is accepted as no feed; a host that is set but cannot be turned into an origin
  // stops the start-up context from being built.
  if (!build_settings::release_feed_host.empty() && !feed_origin(build_settings::release_feed_host))
    return platform::fail("the release feed must be an http(s) origin: " + std::string(build_settings::release_feed_host));
  return context;
}

}  // namespace larkspan
