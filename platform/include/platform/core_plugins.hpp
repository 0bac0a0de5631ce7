#pragma once
// The platform's core modules that pages reach as plug-ins: "event" and "app".

#include "platform/plugin.hpp"

namespace platform {

inline constexpr const char* kPlatformVersion = "1.0.0";

// Event names: letters, digits, "-", "/", ":" and "_", as the page API requires.
bool is_valid_event_name(std::string_view name);

Plugin core_event_plugin();
Plugin core_app_plugin();

}  // namespace platform
