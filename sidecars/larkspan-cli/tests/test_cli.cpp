// The command line and start-up faults.
#include "fixture.hpp"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testkit;

TEST(Cli, VersionPrintsTheVersion) {
  auto r = run_binary({"--version"}, {});
  EXPECT_EQ(r.exit_code, 0);
  // The whole output is compared, newline included, so a banner or log line on standard output
  // would fail here.
  EXPECT_EQ(r.out, "1.1.53\n");
}

TEST(Cli, HelpMentionsTheCommands) {
  auto r = run_binary({"--help"}, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("serve"), std::string::npos);
  EXPECT_NE(r.out.find("stand-in"), std::string::npos);
}

TEST(Cli, UnknownArgumentsExitTwo) {
  // The last, empty list runs the binary with no arguments at all. Usage goes to standard error
  // and standard output stays empty, so a script reading the output gets nothing to misread.
  for (auto args : std::vector<std::vector<std::string>>{{"--bogus"}, {"serve", "--what"}, {"debug", "nothing"}, {}}) {
    auto r = run_binary(args, {});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(Cli, ServeOnAPortInUseExitsOne) {
  TempDir home;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port. getsockname then reads back which one it was, so
  // the test doesn't depend on a fixed number being free.
  a.sin_port = 0;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  auto port = std::to_string(ntohs(a.sin_port));
  // The listening socket stays open until the binary has returned. Closing it earlier would free
  // the port and let serve start normally.
  auto r = run_binary({"serve", "--hostname", "127.0.0.1", "--port", port},
                      {{"HOME", home.path.string()}, {"XDG_STATE_HOME", (home.path / "s").string()}});
  ::close(fd);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
}

TEST(Cli, DebugConfigShowsServerOnlyWhenConfigured) {
  TempDir home;
  // The same map serves all three runs, so each run differs from the one before by a single source
  // of settings: nothing, then the file, then the variable.
  std::map<std::string, std::string> env{{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", (home.path / "cfg").string()}};
  auto r = run_binary({"debug", "config"}, env);
  ASSERT_EQ(r.exit_code, 0);
  auto cfg = json::parse(r.out);
  EXPECT_TRUE(cfg.is_object());
  EXPECT_FALSE(cfg.contains("server"));
  fs::create_directories(home.path / "cfg" / "larkspan-cli");
  std::ofstream(home.path / "cfg" / "larkspan-cli" / "config.json") << R"({"server": {"port": 4321, "hostname": "::"}})";
  r = run_binary({"debug", "config"}, env);
  cfg = json::parse(r.out);
  EXPECT_EQ(cfg["server"]["port"], 4321);
  EXPECT_EQ(cfg["server"]["hostname"], "::");
  // The file with port 4321 is still in place, so reading 5555 shows that the variable wins over
  // the file.
  env["FERNCAST_CONFIG_CONTENT"] = R"({"server": {"port": 5555}})";
  cfg = json::parse(run_binary({"debug", "config"}, env).out);
  EXPECT_EQ(cfg["server"]["port"], 5555);
}

TEST(Cli, ExitAtStartFault) {
  auto r = run_binary({"serve", "--port", "0"},
                      {{"LARKSPAN_STANDIN_EXIT_STATUS", "7"}, {"LARKSPAN_STANDIN_EXIT_MESSAGE", "scripted start failure"}});
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_NE(r.err.find("scripted start failure"), std::string::npos);
}

TEST(Cli, HangAfterLinesFaultNeverListens) {
  TempDir home;
  Server s(home.path, home.path, {{"LARKSPAN_STANDIN_HANG_AFTER_LINES", "3"}}, false);
  // Waiting for the third line first means the health check below starts once the start-up has
  // reached the point where it hangs.
  EXPECT_TRUE(eventually([&] { return s.output().find("(line 3)") != std::string::npos; }, 5000));
  EXPECT_FALSE(s.wait_healthy(700));
  // Signal 0 delivers nothing and only asks whether the process id exists, which tells a hang from
  // an exit.
  EXPECT_EQ(::kill(s.pid(), 0), 0) << "still running";
}

TEST(Cli, HealthFaults) {
  TempDir home;
  Server s(home.path, home.path, {{"LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS", "1"}}, false);
  // The client may throw while the port isn't open yet. That counts as "not yet" and the polling
  // goes on until a real 503 arrives.
  ASSERT_TRUE(eventually([&] {
    try {
      return HttpClient(s.port()).get("/global/health").status == 503;
    } catch (...) {
      return false;
    }
  }, 3000));
  // The failure is set to last one second, so the same server must turn healthy well within the
  // five allowed.
  EXPECT_TRUE(s.wait_healthy(5000));
  Server never(home.path, home.path, {{"LARKSPAN_STANDIN_NEVER_HEALTHY", "1"}}, false);
  EXPECT_FALSE(never.wait_healthy(1500));
  // A 503 after the wait shows that the server is up and answering, not merely unreachable.
  EXPECT_EQ(HttpClient(never.port()).get("/global/health").status, 503);
}
