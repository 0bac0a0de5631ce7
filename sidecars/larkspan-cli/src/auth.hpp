// HTTP Basic credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lk {

struct AuthConfig {
  bool enabled = false;
  std::string username = "ferncast";
  std::string password;

  // From FERNCAST_SERVER_USERNAME and FERNCAST_SERVER_PASSWORD.
  static AuthConfig from_env();
  // Checks an Authorization header value; constant time in the secret.
  bool check(std::optional<std::string_view> authorization) const;
};

bool constant_time_equals(std::string_view a, std::string_view b);

}  // namespace lk
