// Terminals: a real shell behind a WebSocket.
#include "fixture.hpp"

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
