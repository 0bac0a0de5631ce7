/*
 * Checks which addresses and paths the application's permissions let through to the opener, and
 * how a path reaches the program that opens it. The second test starts a real shell script that
 * records its arguments in a file, so a path that was split or expanded on the way would show.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "context.hpp"
#include "platform/plugins/opener.hpp"

using namespace platform;

TEST(Opener, OpensOnlyLinksOfTheGlobalScope) {
  auto permissions = larkspan::application_permissions();
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {{"https://example.com/a?b", true}, {"http://127.0.0.1:4096/", true}, {"mailto:me@example.com", true},
               {"tel:+123", true},                {"javascript:alert(1)", false},   {"file:///etc/passwd", false},
               {"ftp://example.com/", false},     {"larkspan://open", false},       {"", false}};
  for (const auto& c : cases) {
    auto r = check_open_url(permissions, c.url);
    EXPECT_EQ(r.has_value(), c.allowed) << c.url;
    if (!c.allowed) {
      EXPECT_EQ(r.error(), std::string("plugin:opener|open_url: url not allowed on the configured scope: ") + c.url);
    }
  }
}

TEST(Opener, PathReachesTheNamedApplicationAsOneArgumentThatIsNoOption) {
  auto folder = std::filesystem::temp_directory_path() / ("opener-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto record = folder / "argv.txt";
  auto program = folder / "record-args";
  {
    // The inner block closes the stream before the script is started: the text has to be on disk,
    // and Linux refuses to execute a file that is still open for writing.
    std::ofstream script(program);
    // Each argument is followed by a line of three hyphens, so a path split in two would leave two
    // such lines.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n---\\n' \"$a\"; done > '" << record.string() << "'\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  auto permissions = larkspan::application_permissions();

  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {folder.string() + "/a file with 'quotes' and \"doubles\" $(x) ;rm", folder.string() + "/a file with 'quotes' and \"doubles\" $(x) ;rm"},
      {"-rf my file", "./-rf my file"},
      {"/home/u/.config/x/y", "/home/u/.config/x/y"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(check_open_path(permissions, c.path, true)) << c.path;
    std::promise<int> exited;
    auto pid = spawn_program(open_path_argv(c.path, program.string()), [&](int status) { exited.set_value(status); });
    ASSERT_TRUE(pid) << pid.error();
    // Waiting for the exit status comes before reading the record, since the script may still be
    // writing until then.
    int status = exited.get_future().get();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), c.expected + "\n---\n") << c.path;
  }
  // An empty program name falls back to gio open. The path gets its ./ here too, even though --
  // already ends the options.
  EXPECT_EQ(open_path_argv("-x", ""), (std::vector<std::string>{"gio", "open", "--", "./-x"}));
  EXPECT_FALSE(spawn_program({"no-such-program-anywhere"}));
  std::filesystem::remove_all(folder);
}
