/*
 * Compares the version printed by the agent copy in the home folder with the application's own
 * version, and asks for an installation when that copy is older. The copy must exist, run
 * successfully and print a parsable version before the two are compared. Failures travel up as
 * error texts to the outermost task, which prints them and returns nothing to its caller.
 */
#include "cli.hpp"

#include <cstdlib>
#include <iostream>

#include "platform/plugins/shell.hpp"
#include "semver.hpp"
#include "utf8.hpp"

namespace larkspan {

namespace {

// Returns a view into `text`, so the argument must outlive the result. For " 1.1.53\n" the first
// kept index is 1 and the last is 6, giving six characters. The second search needs no check of
// its own: once one non-blank is found, another search for one succeeds too.
std::string_view trim(std::string_view text) {
  static constexpr std::string_view blanks = " \t\n\v\f\r";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::filesystem::path> cli_install_path() {
  const char* home = std::getenv("HOME");
  if (!home) return std::nullopt;
  return std::filesystem::path(home) / ".larkspan/bin" / "larkspan";
}

platform::Result<std::string> install_cli() {
  return platform::fail("CLI installation is only supported on macOS & Linux");
}

platform::Task<platform::Result<void>> sync_cli(std::string app_version) {
  auto path = cli_install_path();
  std::error_code error;
  // With an error code the test does not throw; a path that cannot be examined counts as no
  // installation, and the sync ends as a success.
  if (!path || !std::filesystem::exists(*path, error)) {
    std::cout << "No CLI installation found, skipping sync" << std::endl;
    co_return platform::ok();
  }
  path = cli_install_path();
  if (!path) co_return platform::fail("Could not determine CLI install path");

  platform::Command command(path->string());
  command.arg("--version");
  platform::Result<platform::CommandOutput> output = co_await command.output();
  if (!output) co_return platform::fail("Failed to get CLI version: " + output.error());
  if (!output->success()) co_return platform::fail("Failed to get CLI version");

  // trim gives back a view, so the text is copied into a string within the same statement, before
  // any temporary it points into is gone.
  std::string text(trim(to_valid_utf8(output->stdout_bytes)));
  auto installed = parse_semver(text);
  if (!installed) co_return platform::fail("Failed to parse CLI version '" + text + "': " + installed.error());
  auto app = parse_semver(app_version);
  if (!app) co_return platform::fail("Failed to parse app version '" + app_version + "': " + app.error());

  // Strictly older: an installed copy of equal or newer version is left alone.
  if (*installed < *app) {
    std::cout << "CLI version " << to_string(*installed) << " is older than app version " << to_string(*app)
              << ", syncing" << std::endl;
    auto installed_now = install_cli();
    if (!installed_now) co_return platform::fail(installed_now.error());
    std::cout << "Synced installed CLI" << std::endl;
    co_return platform::ok();
  }
  std::cout << "CLI version " << to_string(*installed) << " is up to date (app version: " << to_string(*app)
            << "), skipping sync" << std::endl;
  co_return platform::ok();
}

platform::Task<platform::Result<void>> sync_cli(const platform::App& app) {
  co_return co_await sync_cli(app.context().version);
}

platform::Task<void> sync_cli_task(const platform::App& app) {
  platform::Result<void> result = co_await sync_cli(app);
  if (!result) std::cerr << "Failed to sync CLI: " << result.error() << std::endl;
}

}  // namespace larkspan
