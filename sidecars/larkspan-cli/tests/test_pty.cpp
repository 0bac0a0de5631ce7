// Terminals: a real shell behind a WebSocket.
#include "fixture.hpp"

#include <fstream>

using namespace testkit;

TEST_F(StandinTest, PtyEchoesInputAndReportsExit) {
  SseClient sse(server->port());
  auto r = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}});
  ASSERT_EQ(r.status, 200) << r.body;
  auto pty = r.json_body();
  std::string id = pty["id"];
  EXPECT_EQ(pty["title"], "Terminal 1");
  EXPECT_EQ(id.substr(0, 4), "pty_");
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) { return e.type() == "pty.created"; }));
  EXPECT_EQ(http->put("/pty/" + id, {{"size", {{"rows", 30}, {"cols", 100}}}}).status, 200);

  std::string target = "/pty/" + id + "/connect?directory=" + project.string();
  {
    WsClient ws(server->port(), target, std::nullopt);
    ASSERT_TRUE(ws.ok());
    ws.send("echo hello-$((6*7)) && stty size\n");
    EXPECT_TRUE(ws.read_until("hello-42", 5000)) << ws.received;
    EXPECT_TRUE(ws.read_until("30 100", 5000)) << ws.received;
  }
  // A new socket gets the recent output again.
  WsClient ws(server->port(), target, std::nullopt);
  ASSERT_TRUE(ws.ok());
  EXPECT_TRUE(ws.read_until("hello-42", 5000)) << ws.received;
  ws.send("exit\n");
  EXPECT_EQ(ws.wait_close(5000), 1000);
  auto exited = sse.wait_for([&](const SseEvent& e) { return e.type() == "pty.exited"; });
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->props()["id"], id);
  EXPECT_EQ(exited->data["directory"], project.string());
  EXPECT_EQ(http->del("/pty/" + id).status, 404);
}

TEST_F(StandinTest, PtyRemoveEndsTheShell) {
  SseClient sse(server->port());
  auto pty = http->post("/pty", {{"title", "Terminal 2"}}).json_body();
  std::string id = pty["id"];
  WsClient ws(server->port(), "/pty/" + id + "/connect", std::nullopt);
  ASSERT_TRUE(ws.ok());
  EXPECT_EQ(http->del("/pty/" + id).status, 200);
  EXPECT_EQ(ws.wait_close(5000), 1000);
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) { return e.type() == "pty.exited" && e.props()["id"] == id; }));
  WsClient gone(server->port(), "/pty/" + id + "/connect", std::nullopt);
  EXPECT_FALSE(gone.ok());
}

TEST_F(StandinTest, PtyReplayFitsThePagesTail) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  std::string target = "/pty/" + id + "/connect";
  {
    WsClient ws(server->port(), target, std::nullopt);
    ASSERT_TRUE(ws.ok());
    // 60,000 characters of output, then a marker.
    ws.send("i=0; while [ $i -lt 600 ]; do printf '%099d\\n' $i; i=$((i+1)); done; echo DONE-$((1+1))\n");
    ASSERT_TRUE(ws.read_until("DONE-2", 10000));
  }
  WsClient again(server->port(), target, std::nullopt);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.read_until("DONE-2", 5000));
  EXPECT_LE(again.received.size(), 16u * 1024u);
  EXPECT_GE(again.received.size(), 15u * 1024u);
}

TEST_F(StandinTest, PtySocketRefusesForeignOrigins) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  std::string target = "/pty/" + id + "/connect";
  WsClient foreign(server->port(), target, std::nullopt, {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(foreign.ok());
  EXPECT_EQ(foreign.http_status(), 403);
  for (std::string origin : {"app://localhost", "http://127.0.0.1:5173"}) {
    WsClient own(server->port(), target, std::nullopt, {{"Origin", origin}});
    EXPECT_TRUE(own.ok()) << origin;
  }
}

static long resident_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(StandinTest, PtyFloodWaitsForASlowSocket) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  WsClient ws(server->port(), "/pty/" + id + "/connect", std::nullopt);
  ASSERT_TRUE(ws.ok());
  long before = resident_kib(server->pid());
  // About 400 MB of output that nobody reads: without a limit the stand-in would hold it all.
  ws.send("head -c 400000000 /dev/zero | tr '\\0' 'y'\n");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long after = resident_kib(server->pid());
  EXPECT_LT(after - before, 64 * 1024) << "before " << before << " KiB, after " << after << " KiB";
  EXPECT_EQ(http->del("/pty/" + id).status, 200);
}

class PtyDropTest : public StandinTest {
 protected:
  void SetUp() override { start({{"LARKSPAN_STANDIN_PTY_DROP_AFTER_MS", "300"}}); }
};

TEST_F(PtyDropTest, SocketsAreCutWithoutACloseFrame) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  WsClient ws(server->port(), "/pty/" + id + "/connect", std::nullopt);
  ASSERT_TRUE(ws.ok());
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ws.wait_close(5000), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // The PTY itself lives on.
  WsClient again(server->port(), "/pty/" + id + "/connect", std::nullopt);
  EXPECT_TRUE(again.ok());
}
