// Cross-origin rules: loopback origins and the app origin only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lk {

bool origin_allowed(std::string_view origin);

// Headers for an actual request from an allowed origin (empty otherwise).
std::vector<std::pair<std::string, std::string>> cors_headers(std::string_view origin);

// Headers for a preflight; `ok` is false when the origin is not allowed.
std::vector<std::pair<std::string, std::string>> preflight_headers(std::string_view origin,
                                                                   std::string_view requested_headers,
                                                                   bool& ok);

}  // namespace lk
