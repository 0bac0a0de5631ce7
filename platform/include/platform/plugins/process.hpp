#pragma once
// The "process" plug-in (exit with a code; restart: an orderly shutdown, then the same program
// with the same arguments) and the "os" plug-in (facts about the running system).

#include <optional>
#include <string>

#include "platform/plugin.hpp"

namespace platform {

Plugin process_plugin();
Plugin os_plugin();

// "en-US" from a POSIX locale such as "en_US.UTF-8"; none for "C", "POSIX" or an empty value.
std::optional<std::string> bcp47_locale(std::string_view posix_locale);

}  // namespace platform
