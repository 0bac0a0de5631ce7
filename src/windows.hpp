#pragma once
// The main window.

#include "platform/app.hpp"

namespace larkspan {

// Creates the main window, or returns the existing one.
platform::Result<platform::Window> create_main_window(platform::App& app);

}  // namespace larkspan
