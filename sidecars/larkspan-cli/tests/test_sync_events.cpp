// Events the front end's stores rely on: a removed part, messages dropped when a prompt follows
// a revert, and a branch changed outside the server.
#include "fixture.hpp"

#include <cstdlib>

using namespace testkit;

namespace {

// Stores a user message without starting an answer, so a session holds just the messages its test
// posted. The result has the message under "info" and its parts under "parts".
json quiet_prompt(HttpClient& http, const std::string& sid, const std::string& text) {
  auto r = http.post("/session/" + sid + "/message",
                     {{"noReply", true}, {"parts", json::array({{{"type", "text"}, {"text", text}}})}});
  EXPECT_EQ(r.status, 200) << r.body;
  return r.json_body();
}

}  // namespace

// Checks the event, the stored state and the repeat of a part's removal.
TEST_F(StandinTest, PartDeleteAnnouncesTheRemovedPart) {
  SseClient sse(server->port());
  std::string sid = create_session()["id"];
  auto sent = quiet_prompt(*http, sid, "hello");
  std::string mid = sent["info"]["id"];
  std::string pid = sent["parts"][0]["id"];

  auto r = http->del("/session/" + sid + "/message/" + mid + "/part/" + pid);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json_body(), true);
  auto removed = sse.wait_for([](const SseEvent& e) { return e.type() == "message.part.removed"; });
  ASSERT_TRUE(removed);
  // The whole object is compared, so a missing or an additional property fails the test.
  EXPECT_EQ(removed->props(), (json{{"sessionID", sid}, {"messageID", mid}, {"partID", pid}}));
  EXPECT_EQ(removed->data["directory"], project.string());

  auto messages = http->get("/session/" + sid + "/message").json_body();
  ASSERT_EQ(messages.size(), 1u);
  // The message itself stays, even though its last part is gone.
  EXPECT_TRUE(messages[0]["parts"].empty());
  // A second removal finds no such part, and an unknown message is answered in the same way.
  EXPECT_EQ(http->del("/session/" + sid + "/message/" + mid + "/part/" + pid).status, 404);
  EXPECT_EQ(http->del("/session/" + sid + "/message/msg_unknown/part/" + pid).status, 404);
}

// A revert only marks the session; the next prompt is what drops the messages, from the reverted
// one onwards, and clears the mark.
TEST_F(StandinTest, PromptAfterRevertRemovesTheRevertedMessages) {
  std::string sid = create_session()["id"];
  std::string kept = quiet_prompt(*http, sid, "first")["info"]["id"];
  std::string undone1 = quiet_prompt(*http, sid, "second")["info"]["id"];
  std::string undone2 = quiet_prompt(*http, sid, "third")["info"]["id"];
  auto reverted = http->post("/session/" + sid + "/revert", {{"messageID", undone1}});
  ASSERT_EQ(reverted.status, 200) << reverted.body;
  ASSERT_TRUE(reverted.json_body().contains("revert"));

  // Opened after the revert, so `seen` starts with the events of the fourth prompt.
  SseClient sse(server->port());
  std::string next = quiet_prompt(*http, sid, "fourth")["info"]["id"];
  // The removals are expected ahead of the new message's update. wait_for stores each event it
  // passes in `seen`, so they can be picked out there afterwards.
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) {
    return e.type() == "message.updated" && e.props()["info"]["id"] == next;
  }));
  std::vector<std::string> removed;
  for (auto& e : sse.seen)
    if (e.type() == "message.removed") {
      EXPECT_EQ(e.props()["sessionID"], sid);
      removed.push_back(e.props()["messageID"]);
    }
  // The order counts: the reverted message comes first, then the later one.
  EXPECT_EQ(removed, (std::vector<std::string>{undone1, undone2}));

  std::vector<std::string> left;
  for (auto& m : http->get("/session/" + sid + "/message").json_body()) left.push_back(m["info"]["id"]);
  EXPECT_EQ(left, (std::vector<std::string>{kept, next}));
  EXPECT_FALSE(http->get("/session/" + sid).json_body().contains("revert"));
}

// Sets the branch poll to 100 ms, so that a change shows up well within the 5 seconds the test
// waits.
class VcsWatchTest : public StandinTest {
 protected:
  void SetUp() override { start({{"LARKSPAN_STANDIN_VCS_POLL_MS", "100"}}); }
};

TEST_F(VcsWatchTest, BranchChangeIsAnnounced) {
  SseClient sse(server->port());
  auto vcs = http->get("/vcs").json_body();
  ASSERT_EQ(vcs["branch"], "main");
  std::string q = "'" + project.string() + "'";
  // git runs here directly, without any request to the server, so the server has to notice the
  // change by itself.
  ASSERT_EQ(std::system(("git -C " + q + " checkout -q -b feature").c_str()), 0);
  auto updated = sse.wait_for([](const SseEvent& e) { return e.type() == "vcs.branch.updated"; }, 5000);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->props(), (json{{"branch", "feature"}}));
  EXPECT_EQ(updated->data["directory"], project.string());
}
