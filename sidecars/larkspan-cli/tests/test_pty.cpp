// Terminals: a real shell behind a WebSocket.
#include "fixture.hpp"

#include <fstream>

using namespace testkit;

// Follows one PTY through two sockets in turn: the shell has to outlive the first socket, and the
// second one ends it with `exit`.
TEST_F(StandinTest, PtyEchoesInputAndReportsExit) {
  // Opened before the POST, because the constructor comes back once the response head is in, so
  // the events caused below arrive on a stream that is already running.
  SseClient sse(server->port());
  auto r = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}});
  ASSERT_EQ(r.status, 200) << r.body;
  auto pty = r.json_body();
  std::string id = pty["id"];
  EXPECT_EQ(pty["title"], "Terminal 1");
  EXPECT_EQ(id.substr(0, 4), "pty_");
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) { return e.type() == "pty.created"; }));
  // The size is set before the shell runs `stty size`, which prints rows and then columns, so "30
  // 100" below shows that the resize reached the terminal itself.
  EXPECT_EQ(http->put("/pty/" + id, {{"size", {{"rows", 30}, {"cols", 100}}}}).status, 200);

  std::string target = "/pty/" + id + "/connect?directory=" + project.string();
  {
    // The inner scope ends this socket before the next one connects, so the text seen later must
    // come from the server's replay.
    WsClient ws(server->port(), target, std::nullopt);
    ASSERT_TRUE(ws.ok());
    // The shell works out 6*7, so "hello-42" can only be command output; the terminal's echo of
    // the typed line still reads "hello-$((6*7))".
    ws.send("echo hello-$((6*7)) && stty size\n");
    EXPECT_TRUE(ws.read_until("hello-42", 5000)) << ws.received;
    EXPECT_TRUE(ws.read_until("30 100", 5000)) << ws.received;
  }
  // A new socket gets the recent output again.
  WsClient ws(server->port(), target, std::nullopt);
  ASSERT_TRUE(ws.ok());
  EXPECT_TRUE(ws.read_until("hello-42", 5000)) << ws.received;
  ws.send("exit\n");
  // 1000 is the normal closure code. wait_close gives -1 when the connection ends in another way.
  EXPECT_EQ(ws.wait_close(5000), 1000);
  auto exited = sse.wait_for([&](const SseEvent& e) { return e.type() == "pty.exited"; });
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->props()["id"], id);
  EXPECT_EQ(exited->data["directory"], project.string());
  // A PTY whose shell has exited is already gone, so there is nothing left to delete.
  EXPECT_EQ(http->del("/pty/" + id).status, 404);
}

// Deleting a running PTY must do three things: close its sockets normally, announce the exit, and
// make the id unusable for new sockets.
TEST_F(StandinTest, PtyRemoveEndsTheShell) {
  SseClient sse(server->port());
  auto pty = http->post("/pty", {{"title", "Terminal 2"}}).json_body();
  std::string id = pty["id"];
  WsClient ws(server->port(), "/pty/" + id + "/connect", std::nullopt);
  ASSERT_TRUE(ws.ok());
  EXPECT_EQ(http->del("/pty/" + id).status, 200);
  EXPECT_EQ(ws.wait_close(5000), 1000);
  // The id is compared as well, so the exit of another PTY could not satisfy the wait.
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) { return e.type() == "pty.exited" && e.props()["id"] == id; }));
  WsClient gone(server->port(), "/pty/" + id + "/connect", std::nullopt);
  EXPECT_FALSE(gone.ok());
}

// Writes far more than the server replays, then checks that a new socket gets the end of the
// output and that its size lies between 15 and 16 KiB.
TEST_F(StandinTest, PtyReplayFitsThePagesTail) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  std::string target = "/pty/" + id + "/connect";
  {
    WsClient ws(server->port(), target, std::nullopt);
    ASSERT_TRUE(ws.ok());
    // 60,000 characters of output, then a marker.
    ws.send("i=0; while [ $i -lt 600 ]; do printf '%099d\\n' $i; i=$((i+1)); done; echo DONE-$((1+1))\n");
    // Each line is 99 digits and a newline, so 600 lines make the 60,000 characters. The shell
    // computes DONE-2, so the echoed command cannot match early.
    ASSERT_TRUE(ws.read_until("DONE-2", 10000));
  }
  WsClient again(server->port(), target, std::nullopt);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.read_until("DONE-2", 5000));
  // The marker comes last, so finding it means the tail was kept. The lower bound catches a replay
  // that is cut much shorter than the limit.
  EXPECT_LE(again.received.size(), 16u * 1024u);
  EXPECT_GE(again.received.size(), 15u * 1024u);
}

TEST_F(StandinTest, PtySocketRefusesForeignOrigins) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  std::string target = "/pty/" + id + "/connect";
  // The refusal comes as a plain HTTP answer to the upgrade request, so no socket opens and the
  // status can still be read.
  WsClient foreign(server->port(), target, std::nullopt, {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(foreign.ok());
  EXPECT_EQ(foreign.http_status(), 403);
  for (std::string origin : {"app://localhost", "http://127.0.0.1:5173"}) {
    WsClient own(server->port(), target, std::nullopt, {{"Origin", origin}});
    EXPECT_TRUE(own.ok()) << origin;
  }
}

// Resident memory of a process in KiB, read from the VmRSS line; stol skips the blanks before the
// number and stops at the unit. Gives -1 when the file or the line is absent.
static long resident_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// WsClient reads only when a test asks it to, and this test never does, so unread output piles up
// until the server has to stop taking it from the shell.
TEST_F(StandinTest, PtyFloodWaitsForASlowSocket) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  WsClient ws(server->port(), "/pty/" + id + "/connect", std::nullopt);
  ASSERT_TRUE(ws.ok());
  long before = resident_kib(server->pid());
  // About 400 MB of output that nobody reads: without a limit the stand-in would hold it all.
  ws.send("head -c 400000000 /dev/zero | tr '\\0' 'y'\n");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long after = resident_kib(server->pid());
  // The values are in KiB, so growth must stay under 64 MiB, a fraction of the 400 MB the shell
  // tries to write.
  EXPECT_LT(after - before, 64 * 1024) << "before " << before << " KiB, after " << after << " KiB";
  // Removal has to work even while the output is held up.
  EXPECT_EQ(http->del("/pty/" + id).status, 200);
}

// Waits until the text received stops growing; answers its length.
static std::size_t settled(const WsListener& ws) {
  // Two equal samples 700 ms apart count as settled. There is no overall limit, so this returns
  // only for output that stops at some point.
  for (std::size_t before = ws.text().size();;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    auto now = ws.text().size();
    if (now == before) return now;
    before = now;
  }
}

// `parsed` is the running total of text taken in since the socket opened, not the amount since the
// last acknowledgement.
static std::string ack(std::uint64_t parsed) { return json{{"type", "ack"}, {"parsed", parsed}}.dump(); }

// WsListener reads all the time in its own thread, so when the output stops here it is the
// server's window that stops it, not a full socket buffer.
TEST_F(StandinTest, PtyFloodWaitsForThePagesAcknowledgements) {
  auto id = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body()["id"].get<std::string>();
  WsListener ws(server->port(), "/pty/" + id + "/connect");
  ASSERT_TRUE(ws.ok());
  // The server speaks first: its opening binary message offers the window, before anything is
  // typed.
  ASSERT_TRUE(eventually([&] { return !ws.binary().empty(); }, 5000));
  auto offer = json::parse(ws.binary().front());
  EXPECT_EQ(offer["type"], "flow");
  std::size_t window = offer["window"];
  EXPECT_EQ(window, 512u * 1024u);

  // An acknowledgement of more than was sent counts only what was sent (the prompt at most).
  ws.send_binary(ack(1ull << 40));
  ws.send_text("echo READY-$((1+1))\n");
  ASSERT_TRUE(ws.wait_for([](const std::string& text) { return text.find("READY-2") != std::string::npos; }, 5000));
  // The oversized acknowledgement may have credited the text up to here, so the upper bound below
  // allows for this much on top of the window.
  auto prompt = ws.text().size();
  ws.send_text("yes\n");
  // Output stops once a window's worth is unacknowledged (one read of the PTY may overshoot).
  auto first = settled(ws);
  EXPECT_GE(first, window);
  EXPECT_LE(first, prompt + window + 32 * 1024);
  // Acknowledging everything received leaves nothing outstanding, so the next stretch should again
  // be one window long.
  ws.send_binary(ack(first));
  auto second = settled(ws);
  EXPECT_GE(second, first + window);
  EXPECT_LE(second, first + window + 32 * 1024);

  // A page may ask for another window, which is kept within the stand-in's bounds.
  struct Asked {
    // `window` is what the page asks for and `granted` what the server should use: 1 is raised to
    // 64 KiB, 2 MiB is taken as it is, and 2^40 is cut to 8 MiB.
    std::uint64_t window, granted;
  };
  auto before = second;
  for (auto [asked, granted] : {Asked{1, 64 * 1024}, Asked{2 * 1024 * 1024, 2 * 1024 * 1024},
                                Asked{1ull << 40, 8 * 1024 * 1024}}) {
    ws.send_binary(json{{"type", "ack"}, {"parsed", before}, {"window", asked}}.dump());
    auto after = settled(ws);
    EXPECT_GE(after, before + granted) << "asked " << asked;
    EXPECT_LE(after, before + granted + 32 * 1024) << "asked " << asked;
    before = after;
  }
  // A window that is not a whole number is ignored; the count still counts.
  ws.send_binary(json{{"type", "ack"}, {"parsed", before}, {"window", "1"}}.dump());
  auto after = settled(ws);
  // The 8 MiB granted last is still in force. Had "1" been read as a number, the output would have
  // stopped after 64 KiB.
  EXPECT_GE(after, before + 8 * 1024 * 1024);
  EXPECT_LE(after, before + 8 * 1024 * 1024 + 32 * 1024);
  // Returns to the offered 512 KiB, which limits how much old output can precede the prompt after
  // Ctrl+C.
  ws.send_binary(json{{"type", "ack"}, {"parsed", after}, {"window", window}}.dump());

  // Ctrl+C stops `yes`; what was held back is at most a window, so the prompt follows promptly.
  ws.send_text("\x03");
  ws.send_text("echo CC-$((1+1))\n");
  EXPECT_TRUE(ws.wait_for(
      [&](const std::string& text) {
        // Acknowledging on each poll keeps the window open while the held output drains; without
        // it the text could stop short of CC-2.
        ws.send_binary(ack(text.size()));
        return text.find("CC-2") != std::string::npos;
      },
      10000));
  // Anything else in a binary message is ignored, and never typed into the shell.
  ws.send_binary("echo BINARY-$((2+2))\n");
  ws.send_binary(json{{"type", "ack"}, {"parsed", -5}}.dump());
  ws.send_text("echo TEXT-$((3+3))\n");
  EXPECT_TRUE(ws.wait_for([](const std::string& text) { return text.find("TEXT-6") != std::string::npos; }, 5000));
  // The binary message was sent before TEXT-6 was asked for, so a shell that had received it would
  // have printed BINARY-4 by now.
  EXPECT_EQ(ws.text().find("BINARY-4"), std::string::npos);
  EXPECT_EQ(http->del("/pty/" + id).status, 200);
}

// Starts the server with a setting of 300 ms, after which it cuts its PTY sockets.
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
  // wait_close also gives -1 when its time runs out, so the elapsed time, well below those 5
  // seconds, shows that the socket was really cut.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // The PTY itself lives on.
  WsClient again(server->port(), "/pty/" + id + "/connect", std::nullopt);
  EXPECT_TRUE(again.ok());
}
