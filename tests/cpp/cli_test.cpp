// The installed command-line copy's version check, with small scripts as installed copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "cli.hpp"

namespace {

namespace fs = std::filesystem;

// What one run printed to standard output and standard error.
struct Outcome {
  std::string out, err;
};

// A temporary HOME, optionally with an installed copy that runs `script`.
class SyncCli : public testing::Test {
 protected:
  // The process number keeps test processes that run at once in separate folders. The old HOME is
  // copied into a string because setenv may invalidate the pointer that getenv returned.
  void SetUp() override {
    home = fs::temp_directory_path() / ("larkspan-cli-test-" + std::to_string(::getpid()));
    fs::create_directories(home);
    const char* old = std::getenv("HOME");
    saved_home = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("HOME", home.c_str(), 1);
  }
  // A HOME that was unset before is unset again, not left empty.
  void TearDown() override {
    if (saved_home) ::setenv("HOME", saved_home->c_str(), 1);
    else ::unsetenv("HOME");
    fs::remove_all(home);
  }
  void install(const std::string& script) {
    fs::path bin = home / ".larkspan/bin";
    fs::create_directories(bin);
    // The temporary stream closes the file at the end of the statement. This matters because Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream(bin / "larkspan") << "#!/bin/sh\n" << script << "\n";
    fs::permissions(bin / "larkspan", fs::perms::owner_all);
  }
  Outcome run_task() {
    platform::Runtime runtime(2);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // get() blocks until the check has finished, so its output is complete before the capture
    // ends.
    boost::asio::co_spawn(runtime.executor(), sync_task(), boost::asio::use_future).get();
    Outcome outcome;
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
  }
  // sync_cli_task as the start-up runs it, with the application's version.
  platform::Task<void> sync_task() {
    platform::Result<void> result = co_await larkspan::sync_cli(std::string("1.1.53"));
    if (!result) std::cerr << "Failed to sync CLI: " << result.error() << std::endl;
  }
  fs::path home;
  std::optional<std::string> saved_home;
};

TEST_F(SyncCli, ReportsEachOutcome) {
  struct Case {
    const char* name;
    std::optional<std::string> script;  // none: nothing installed
    std::string out;
    std::string err;
  } cases[] = {
      {"no file", std::nullopt, "No CLI installation found, skipping sync\n", ""},
      {"equal", "echo 1.1.53", "CLI version 1.1.53 is up to date (app version: 1.1.53), skipping sync\n", ""},
      {"blanks around", "printf '  1.1.53 \\r\\n'", "CLI version 1.1.53 is up to date (app version: 1.1.53), skipping sync\n", ""},
      {"newer", "echo 1.2.0", "CLI version 1.2.0 is up to date (app version: 1.1.53), skipping sync\n", ""},
      {"older", "echo 1.1.52", "CLI version 1.1.52 is older than app version 1.1.53, syncing\n",
       "Failed to sync CLI: CLI installation is only supported on macOS & Linux\n"},
      {"pre-release", "echo 1.1.53-beta.1", "CLI version 1.1.53-beta.1 is older than app version 1.1.53, syncing\n",
       "Failed to sync CLI: CLI installation is only supported on macOS & Linux\n"},
      {"prefix", "echo v1.1.53", "",
       "Failed to sync CLI: Failed to parse CLI version 'v1.1.53': unexpected character 'v' while parsing major "
       "version number\n"},
      {"exit status", "echo 1.1.53; exit 3", "", "Failed to sync CLI: Failed to get CLI version\n"},
      {"not runnable", "#", "", ""},
  };
  for (const auto& c : cases) {
    // Each row starts without a copy, so the script of the row before cannot answer for it.
    fs::remove_all(home / ".larkspan");
    if (c.script) install(*c.script);
    // This row's expected texts in the table are unused; the run is checked here and the loop
    // moves on.
    if (std::string(c.name) == "not runnable") {
      // A file that cannot be executed: the start fails with the system's text.
      fs::permissions(home / ".larkspan/bin/larkspan", fs::perms::owner_read | fs::perms::owner_write);
      auto outcome = run_task();
      EXPECT_EQ(outcome.err, "Failed to sync CLI: Failed to get CLI version: Permission denied (os error 13)\n");
      continue;
    }
    auto outcome = run_task();
    EXPECT_EQ(outcome.out, c.out) << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
  }
}

// With HOME unset there is no install path, which is reported like a missing copy and not as an
// error. TearDown restores the variable.
TEST_F(SyncCli, WithoutHomeFindsNoInstallation) {
  ::unsetenv("HOME");
  EXPECT_FALSE(larkspan::cli_install_path());
  auto outcome = run_task();
  EXPECT_EQ(outcome.out, "No CLI installation found, skipping sync\n");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(SyncCli, InstallPathIsUnderHome) {
  EXPECT_EQ(larkspan::cli_install_path(), home / ".larkspan/bin/larkspan");
}

}  // namespace
