#pragma once
// The shell's skeleton: plug-ins in their fixed order, the command table, the set-up hook and
// the run-loop callback.

#include <functional>
#include <string>
#include <vector>

#include "platform/app.hpp"

namespace larkspan {

// Lets a tool built on the shell (the benchmarks) add plug-ins and permissions before the
// application is built.
using RunCustomizer = std::function<void(platform::Builder&, platform::Context&)>;

// Builds and runs the application; returns when its event loop has ended.
int run(std::vector<std::string> args, const RunCustomizer& customize = {});

platform::Result<void> setup_hook(platform::App& app);
void on_run_event(platform::App& app, platform::RunEvent event);

// The plug-ins in registration order (the updater last, after the hooks).
std::vector<platform::Plugin> application_plugins();

// The shell's own plug-in: its only hook runs when a window has been created.
platform::Plugin webview_setup_plugin();
inline constexpr const char* kWebviewSetupPluginName = "Does not matter here";

}  // namespace larkspan
