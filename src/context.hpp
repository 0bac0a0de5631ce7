#pragma once
// The application context: who Larkspan is and what its pages may do. Built once at start-up on
// the context thread from constant data.

#include "platform/context.hpp"
#include "platform/result.hpp"

namespace larkspan {

inline constexpr const char* kProductName = "Larkspan";
inline constexpr const char* kVersion = "1.1.53";
inline constexpr const char* kIdentifier = "app.larkspan.desktop";

platform::Result<platform::Context> generate_context(const platform::AssetTable& assets);

// The permission tables: the commands pages may call and the scopes that plug-ins enforce.
platform::Permissions application_permissions();

// The default window icon: 32 x 32 RGBA pixels.
std::vector<std::uint8_t> default_window_icon();

}  // namespace larkspan
