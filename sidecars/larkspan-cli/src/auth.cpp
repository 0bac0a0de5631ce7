/*
 * Builds the expected Basic credentials from the environment and matches an Authorization header
 * value against them. Without a non-empty password the configuration stays disabled, and check
 * then accepts a request with or without a header. Otherwise the decoded header must equal
 * username, colon and password as one string.
 */
#include "auth.hpp"

#include "util.hpp"

namespace lk {

AuthConfig AuthConfig::from_env() {
  AuthConfig a;
  auto pw = env("FERNCAST_SERVER_PASSWORD");
  if (pw && !pw->empty()) {
    a.enabled = true;
    a.password = *pw;
  }
  if (auto user = env("FERNCAST_SERVER_USERNAME"); user && !user->empty()) a.username = *user;
  return a;
}

bool constant_time_equals(std::string_view a, std::string_view b) {
  // Compare over the longer length so that timing does not reveal the prefix.
  std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // Starting from the length difference keeps "a" and "a\0" unequal, because bytes past the end
  // are read as 0.
  unsigned char diff = static_cast<unsigned char>(a.size() != b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

bool AuthConfig::check(std::optional<std::string_view> authorization) const {
  if (!enabled) return true;
  if (!authorization) return false;
  std::string_view h = *authorization;
  while (!h.empty() && h.front() == ' ') h.remove_prefix(1);
  if (h.size() < 6 || !iequals(h.substr(0, 6), "basic ")) return false;
  std::string encoded = trim(h.substr(6));
  auto decoded = base64_decode(encoded);
  if (!decoded) return false;
  std::string expected = username + ":" + password;
  return constant_time_equals(*decoded, expected);
}

}  // namespace lk
