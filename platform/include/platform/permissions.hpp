#pragma once
// The application's permission tables as data: which plug-in commands pages may call, and the
// scopes that plug-ins check (URL patterns, path globs). Immutable after start-up.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Glob match where "*" matches any run of characters (also "/") and "?" one character.
bool wildcard_match(std::string_view pattern, std::string_view text);

// Path glob: "*" stays within one segment, "**" spans segments; a leading "." in a segment is
// matched only by a pattern segment that starts with "." ("**/.*/*/**").
bool path_glob_match(std::string_view pattern, std::string_view path);

struct PathScopeEntry {
  std::string pattern;
  bool with_application = false;  // opening with a named application allowed
};

struct Permissions {
  // Plug-in name -> allowed command names. Core modules appear under their module name
  // ("window", "event", ...).
  std::map<std::string, std::set<std::string>, std::less<>> allowed;
  // Scopes by "plugin|command" (or "plugin" for a plug-in's global scope).
  std::map<std::string, std::vector<std::string>, std::less<>> url_scopes;
  std::map<std::string, std::vector<PathScopeEntry>, std::less<>> path_scopes;

  bool allows(std::string_view plugin, std::string_view command) const;
  // True when `url` matches one of the URL patterns for "plugin|command", or, when that command
  // has none, the plug-in's global scope.
  bool url_in_scope(std::string_view plugin, std::string_view command, std::string_view url) const;
  bool path_in_scope(std::string_view plugin, std::string_view command, std::string_view path,
                     bool with_application) const;
};

// The page-visible refusal text for a command outside the allowed list.
std::string not_allowed_message(std::string_view full_command);

}  // namespace platform
