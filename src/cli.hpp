#pragma once
// The command-line copy of the agent installed in the user's home folder: checked at every start
// against the application's version. Installing it from the application is not supported.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/app.hpp"

namespace larkspan {

// $HOME/.larkspan/bin/larkspan; none when HOME is not set.
std::optional<std::filesystem::path> cli_install_path();

// Always the error "CLI installation is only supported on macOS & Linux" in this build.
platform::Result<std::string> install_cli();

// Runs the installed copy with "--version" and compares it with `app_version`; prints what it
// found. An error is a text for sync_cli_task to print.
platform::Task<platform::Result<void>> sync_cli(std::string app_version);
platform::Task<platform::Result<void>> sync_cli(const platform::App& app);

// Runs sync_cli and prints its failure as "Failed to sync CLI: {}" on standard error.
platform::Task<void> sync_cli_task(const platform::App& app);

}  // namespace larkspan
