/*
 * Decides which origins may call the server and builds the response headers for them. Both header
 * builders rely on origin_allowed and echo the accepted origin, so their answers vary by origin.
 */
#include "cors.hpp"

#include "util.hpp"

#include <cctype>

namespace lk {

static bool port_ok(std::string_view rest) {
  // rest is "" or ":digits"
  if (rest.empty()) return true;
  // Six characters are the colon and up to five digits, as in ":65535"; the numeric range is not
  // checked.
  if (rest[0] != ':' || rest.size() == 1 || rest.size() > 6) return false;
  for (char c : rest.substr(1))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool origin_allowed(std::string_view origin) {
  if (origin == "app://localhost") return true;
  for (std::string_view host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    // The prefix alone would also accept a host such as localhostx; port_ok sees the remaining "x"
    // and refuses it.
    if (starts_with(origin, host) && port_ok(origin.substr(host.size()))) return true;
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> cors_headers(std::string_view origin) {
  if (origin.empty() || !origin_allowed(origin)) return {};
  return {{"Access-Control-Allow-Origin", std::string(origin)},
          {"Access-Control-Allow-Credentials", "true"},
          {"Access-Control-Expose-Headers", "Content-Type, Content-Length"},
          {"Vary", "Origin"}};
}

std::vector<std::pair<std::string, std::string>> preflight_headers(std::string_view origin,
                                                                   std::string_view requested_headers,
                                                                   bool& ok) {
  ok = !origin.empty() && origin_allowed(origin);
  if (!ok) return {{"Vary", "Origin"}};
  // Echo the requested header names, keeping only token characters.
  std::string allow;
  // Dropping other characters, line breaks among them, keeps the request from adding header lines
  // of its own.
  for (char c : requested_headers)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ',' || c == ' ') allow.push_back(c);
  // If nothing usable was requested, a fixed list is offered instead.
  if (trim(allow).empty()) allow = "authorization, content-type, x-ferncast-directory, last-event-id";
  return {{"Access-Control-Allow-Origin", std::string(origin)},
          {"Access-Control-Allow-Credentials", "true"},
          {"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS"},
          {"Access-Control-Allow-Headers", allow},
          {"Access-Control-Max-Age", "600"},
          {"Vary", "Origin"}};
}

}  // namespace lk
