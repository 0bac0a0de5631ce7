/*
 * Reduces an address to a bare origin and writes the script that hands it to the page. The
 * built-in setting and the override both pass through feed_origin, which gives none unless scheme,
 * host and port fit. The script builder escapes nothing, so it must get only an origin that came
 * from there.
 */
#include "release_feed.hpp"

#include <cctype>
#include <cstdlib>

#include "build_settings.hpp"

namespace larkspan {

namespace {

bool host_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

bool valid_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {  // an IPv6 literal
    // "[::1]" passes and "[]" does not; only the characters are checked, not the address's
    // structure.
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
  }
  for (char c : host)
    if (!host_character(c)) return false;
  return true;
}

bool valid_port(std::string_view port) {
  // The limit of five digits keeps std::stoi from overflowing.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return std::stoi(std::string(port)) <= 65535;
}

}  // namespace

std::optional<std::string> feed_origin(std::string_view address) {
  std::string_view scheme;
  for (std::string_view candidate : {"https://", "http://"})
    if (address.substr(0, candidate.size()) == candidate) scheme = candidate;
  if (scheme.empty()) return std::nullopt;
  std::string_view rest = address.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host = rest;
  std::string_view port;
  const auto colon = rest.rfind(':');
  // A colon with "]" after it lies inside an IPv6 literal: "[::1]" has no port, "[::1]:8080" has
  // one.
  if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (!valid_port(port)) return std::nullopt;
  }
  if (!valid_host(host)) return std::nullopt;
  return std::string(scheme) + std::string(rest);
}

std::optional<std::string> release_feed_origin(std::string_view configured, const char* override_value,
                                               const char* automation) {
  // An override that is set but malformed gives none; it does not fall back to the configured
  // address.
  if (override_value && *override_value && automation && std::string_view(automation) == "1")
    return feed_origin(override_value);
  return feed_origin(configured);
}

std::optional<std::string> release_feed_origin() {
  return release_feed_origin(build_settings::release_feed_host, std::getenv("LARKSPAN_RELEASE_FEED"),
                             std::getenv("LARKSPAN_ALLOW_AUTOMATION"));
}

std::string release_feed_script(const std::string& origin) {
  return "window.__FERNCAST__ ?\?= {};\nwindow.__FERNCAST__.releaseFeed = \"" + origin + "\";\n";
}

}  // namespace larkspan
