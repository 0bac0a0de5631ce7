#pragma once
// Reaching an agent server: the health check, loopback detection and the local port.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/url/url_view.hpp>

namespace larkspan {

inline constexpr const char* kHealthPath = "/global/health";
inline constexpr const char* kServerUsername = "ferncast";
inline constexpr std::chrono::seconds kHealthCheckLimit{3};

// True when the server at `address` answers the health path with a 2xx status within 3 seconds.
// Loopback addresses are reached without any proxy. Never fails; blocks its thread.
bool check_health(const std::string& address, const std::optional<std::string>& password);

// "localhost" (any letter case), 127.x.y.z, or [::1].
bool is_loopback_url(const boost::urls::url_view& url);

// FERNCAST_PORT when it is decimal digits with an optional leading "+" that fit 16 bits.
std::optional<std::uint16_t> port_from_environment(const char* value);
// The local port: FERNCAST_PORT, else a free port chosen by the system (fatal when none).
std::uint16_t get_server_port();

// A duration as "2.001s", "150ms", "12.5µs" or "800ns": seconds from one second up, the fraction
// it needs and no trailing zeros.
std::string format_duration(std::chrono::nanoseconds duration);

// "None", or Some("...") with quotes, backslashes and control characters escaped.
std::string debug_optional(const std::optional<std::string>& text);

}  // namespace larkspan
