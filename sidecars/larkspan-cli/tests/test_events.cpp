// The event stream: item shape, ids, replay after Last-Event-ID, fault injection.
#include "fixture.hpp"

using namespace testkit;

TEST_F(StandinTest, EventItemsCarryIdAndShape) {
  // The stream is opened before the session is made, so the creation event arrives live and needs
  // no replay.
  SseClient sse(server->port());
  ASSERT_EQ(sse.status(), 200);
  auto s = create_session();
  auto ev = sse.wait_for([](const SseEvent& e) { return e.type() == "session.created"; });
  ASSERT_TRUE(ev);
  EXPECT_FALSE(ev->id.empty());
  EXPECT_EQ(ev->data["directory"], project.string());
  EXPECT_EQ(ev->props()["info"]["id"], s["id"]);
  EXPECT_GE(sse.comments, 1) << "the stream opens with a comment";
}

TEST_F(StandinTest, LastEventIdReplaysMissedEvents) {
  std::string last_id;
  std::string sid;
  {
    // The inner block ends this connection. Its last id comes from the creation event, so both
    // title changes below fall after it and have to be replayed.
    SseClient sse(server->port());
    sid = create_session()["id"];
    auto ev = sse.wait_for([](const SseEvent& e) { return e.type() == "session.created"; });
    ASSERT_TRUE(ev);
    last_id = ev->id;
  }
  // Missed while disconnected.
  http->patch("/session/" + sid, {{"title", "first"}});
  http->patch("/session/" + sid, {{"title", "second"}});
  SseClient again(server->port(), {{"Last-Event-ID", last_id}});
  // The next two items are taken without a filter, so an extra or repeated event in front of the
  // updates would fail the checks.
  auto e1 = again.next(3000);
  auto e2 = again.next(3000);
  ASSERT_TRUE(e1 && e2);
  EXPECT_EQ(e1->type(), "session.updated");
  EXPECT_EQ(e1->props()["info"]["title"], "first");
  EXPECT_EQ(e2->props()["info"]["title"], "second");
  // Ids are compared as numbers, because as text "10" would sort before "9".
  EXPECT_GT(std::stoull(e1->id), std::stoull(last_id));
  EXPECT_LT(std::stoull(e1->id), std::stoull(e2->id));
}

TEST_F(StandinTest, UnknownLastEventIdAsksForFullReload) {
  // The server has just started and hasn't handed out this id, so it can't tell what the client
  // missed. It says so with its first item instead of leaving a silent gap.
  SseClient sse(server->port(), {{"Last-Event-ID", "12"}});
  auto ev = sse.next(3000);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type(), "global.disposed");
  // Without a directory the event isn't tied to one project.
  EXPECT_FALSE(ev->data.contains("directory"));
}

class DropStreamTest : public StandinTest {
 protected:
  // Ends a stream after three events.
  void SetUp() override { start({{"LARKSPAN_STANDIN_DROP_EVENTS_AFTER", "3"}}); }
};

TEST_F(DropStreamTest, StreamEndsAfterNEvents) {
  SseClient sse(server->port());
  // Three creations have to give more than three events, since the reconnect below still finds one
  // waiting after the first three were delivered.
  for (int i = 0; i < 3; ++i) create_session();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sse.next(3000)) << i;
  EXPECT_FALSE(sse.next(1000));
  EXPECT_TRUE(sse.ended());
  // A reconnect with the last id gets the rest.
  SseClient again(server->port(), {{"Last-Event-ID", sse.seen.back().id}});
  auto ev = again.next(3000);
  ASSERT_TRUE(ev);
  EXPECT_GT(std::stoull(ev->id), std::stoull(sse.seen.back().id));
}

// Makes one operation fail and slows another, so a single server shows both faults and also that
// other operations are left alone.
class FaultTest : public StandinTest {
 protected:
  void SetUp() override {
    start({{"LARKSPAN_STANDIN_FAIL_OPERATION", "session.create"},
           {"LARKSPAN_STANDIN_FAIL_MESSAGE", "boom for tests"},
           {"LARKSPAN_STANDIN_DELAY_OPERATION", "session.list"},
           {"LARKSPAN_STANDIN_DELAY_MS", "300"}});
  }
};

TEST_F(FaultTest, FailsAndDelaysChosenOperations) {
  auto r = http->post("/session", json::object());
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.json_body()["data"]["message"], "boom for tests");
  // A steady clock can't jump when the system time is adjusted, which would spoil the measured
  // delay.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(http->get("/session").status, 200);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // The delay is 300 ms; the bound of 290 leaves a little room for timer rounding.
  EXPECT_GE(ms, 290.0);
  EXPECT_EQ(http->get("/global/health").status, 200);
}

// Makes deletion answer false without deleting.
class FalseAnswerTest : public StandinTest {
 protected:
  void SetUp() override { start({{"LARKSPAN_STANDIN_FALSE_OPERATION", "session.delete"}}); }
};

TEST_F(FalseAnswerTest, AnswersFalseAndKeepsTheSession) {
  auto created = http->post("/session", json::object());
  ASSERT_EQ(created.status, 200);
  const std::string id = created.json_body()["id"];
  auto r = http->del("/session/" + id);
  EXPECT_EQ(r.status, 200);
  // The status is still 200, so a client has to read the body to learn that nothing was deleted.
  EXPECT_EQ(r.json_body(), json(false));
  EXPECT_EQ(http->get("/session/" + id).status, 200);
}

// Ties the injected failure to one directory.
class FaultDirectoryTest : public StandinTest {
 protected:
  void SetUp() override {
    start({{"LARKSPAN_STANDIN_FAIL_OPERATION", "session.list"},
           {"LARKSPAN_STANDIN_FAIL_DIRECTORY", (home.path / "sandbox").string()}});
  }
};

TEST_F(FaultDirectoryTest, LimitsInjectedFailuresToOneDirectory) {
  // This client has no default headers, so the directory comes from the query alone. The fixture's
  // client, used last, names the project in a header.
  HttpClient plain(server->port(), {});
  auto sandbox = (home.path / "sandbox").string();
  EXPECT_EQ(plain.get("/session?directory=" + sandbox).status, 500);
  EXPECT_EQ(plain.get("/session?directory=" + project.string()).status, 200);
  EXPECT_EQ(http->get("/session").status, 200);
}
