/*
 * Decides whether a plug-in's command may run and which URLs and paths it may touch. Lookups go by
 * plug-in name or by "plugin|command", and whatever has no entry is refused. URLs are matched as
 * one flat string, paths segment by segment, and both end in the same wildcard matcher.
 */
#include "platform/permissions.hpp"

#include <vector>

namespace platform {

bool wildcard_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point: linear for patterns with few stars.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  // With pattern "a*c" and text "abcc", the star first takes nothing and is widened after each
  // mismatch: to "b", then to "bc", where the last "c" fits and both ends are reached together.
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// Empty segments are kept: "/a" gives "" and "a", so an absolute path does not match a relative
// pattern such as "a".
std::vector<std::string_view> split_segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

bool segment_match(std::string_view pattern, std::string_view segment) {
  // A hidden segment is matched only by a pattern that names the dot itself.
  if (!segment.empty() && segment.front() == '.' && (pattern.empty() || pattern.front() != '.'))
    return false;
  return wildcard_match(pattern, segment);
}

// Compares pattern segments from pi on with path segments from si on; both lists must run out
// together.
bool match_segments(const std::vector<std::string_view>& pat, std::size_t pi,
                    const std::vector<std::string_view>& seg, std::size_t si) {
  if (pi == pat.size()) return si == seg.size();
  if (pat[pi] == "**") {
    for (std::size_t k = si; k <= seg.size(); ++k) {
      if (k > si && !seg[k - 1].empty() && seg[k - 1].front() == '.') break;  // ** skips no hidden folder
      if (match_segments(pat, pi + 1, seg, k)) return true;
    }
    return false;
  }
  if (si == seg.size()) return false;
  return segment_match(pat[pi], seg[si]) && match_segments(pat, pi + 1, seg, si + 1);
}

}  // namespace

bool path_glob_match(std::string_view pattern, std::string_view path) {
  return match_segments(split_segments(pattern), 0, split_segments(path), 0);
}

bool Permissions::allows(std::string_view plugin, std::string_view command) const {
  auto it = allowed.find(plugin);
  return it != allowed.end() && it->second.count(std::string(command)) > 0;
}

bool Permissions::url_in_scope(std::string_view plugin, std::string_view command,
                               std::string_view url) const {
  auto it = url_scopes.find(std::string(plugin) + "|" + std::string(command));
  // The plug-in's general list is used only if the command has no entry of its own; a command
  // entry with an empty list therefore refuses every URL.
  if (it == url_scopes.end()) it = url_scopes.find(plugin);
  if (it == url_scopes.end()) return false;
  for (const auto& pattern : it->second)
    if (wildcard_match(pattern, url)) return true;
  return false;
}

bool Permissions::path_in_scope(std::string_view plugin, std::string_view command,
                                std::string_view path, bool with_application) const {
  auto it = path_scopes.find(std::string(plugin) + "|" + std::string(command));
  // Unlike URLs, paths have no fallback to a list for the whole plug-in.
  if (it == path_scopes.end()) return false;
  for (const auto& entry : it->second) {
    // When the caller asks for with_application, entries without that mark are skipped even if
    // their pattern would match.
    if (with_application && !entry.with_application) continue;
    if (path_glob_match(entry.pattern, path)) return true;
  }
  return false;
}

std::string not_allowed_message(std::string_view full_command) {
  return std::string(full_command) + " not allowed by the application's permissions";
}

}  // namespace platform
