#pragma once

#include <string>

namespace larkspan {

// Makes the comma-separated list in environment variable `name` hold "127.0.0.1", "localhost"
// and "::1", so no HTTP client of this process or its children sends loopback traffic to a proxy.
void ensure_loopback_no_proxy(const std::string& name);

// The list rewrite itself, for a value that may be absent.
std::string with_loopback_entries(const char* value);

}  // namespace larkspan
