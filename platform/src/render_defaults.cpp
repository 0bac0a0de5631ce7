/*
 * Picks environment defaults for rendering according to whether a GPU render node exists, sets
 * those the user has not set, and remembers their names so that they can be left out of the
 * environment list handed back later.
 */
#include "platform/render_defaults.hpp"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

extern char** environ;

namespace platform {

namespace {

// The names apply_render_defaults() set; written once, before any other thread exists.
std::set<std::string, std::less<>>& own_defaults() {
  static std::set<std::string, std::less<>> names;
  return names;
}

}  // namespace

std::vector<EnvironmentDefault> render_defaults(bool has_gpu_render_node) {
  if (has_gpu_render_node) return {};
  return {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}};
}

bool has_gpu_render_node(const std::string& dri_dir) {
  std::error_code error;
  // A missing or unreadable directory sets error and counts as having no render node.
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end; it.increment(error))
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
  return false;
}

void apply_render_defaults(const std::string& dri_dir) {
  for (const auto& entry : render_defaults(has_gpu_render_node(dri_dir))) {
    // A variable that is already set wins, even with an empty value, and is not recorded as ours.
    if (std::getenv(entry.name)) continue;
    ::setenv(entry.name, entry.value, /*overwrite=*/1);
    own_defaults().insert(entry.name);
  }
}

std::vector<std::string> inherited_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    // Matches by name, the text before '='.
    if (!own_defaults().contains(text.substr(0, text.find('=')))) entries.emplace_back(text);
  }
  return entries;
}

}  // namespace platform
