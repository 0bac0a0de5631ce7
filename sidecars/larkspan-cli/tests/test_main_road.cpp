// The front end's main road: sessions, a prompt's scripted turn and its events, abort.
#include "fixture.hpp"

#include <chrono>

using namespace testkit;

TEST_F(StandinTest, HealthAnswersVersion) {
  auto r = http->get("/global/health");
  ASSERT_EQ(r.status, 200);
  // The whole object is compared, so an added field fails the test as well as a wrong value.
  EXPECT_EQ(r.json_body(), (json{{"healthy", true}, {"version", "1.1.53"}}));
}

// Gives the position of the first match at or after `from`, or SIZE_MAX if there is none. That
// value is above every real index: "missing < x" fails as it should, but "x < missing" passes, so
// the later side of a comparison needs its own check.
static std::size_t index_of(const std::vector<SseEvent>& evs, const std::function<bool(const SseEvent&)>& pred,
                            std::size_t from = 0) {
  for (std::size_t i = from; i < evs.size(); ++i)
    if (pred(evs[i])) return i;
  return SIZE_MAX;
}

// Runs one whole turn, then checks the recorded events by their positions instead of timing them
// as they arrive.
TEST_F(StandinTest, PromptStreamsTurnInOrder) {
  SseClient sse(server->port());
  ASSERT_TRUE(sse.connected());
  auto s = create_session();
  std::string sid = s["id"];
  auto r = http->post("/session/" + sid + "/message",
                      {{"agent", "build"},
                       {"model", {{"providerID", "quillmark"}, {"modelID", "quill-standard"}}},
                       {"parts", json::array({{{"type", "text"}, {"text", "Please look around"}}})}});
  // The post answers with the finished assistant message, so the turn is over by now. Its last
  // events may still be on their way, hence the wait for idle below.
  ASSERT_EQ(r.status, 200) << r.body;
  auto answer = r.json_body();
  EXPECT_EQ(answer["info"]["role"], "assistant");
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) { return e.type() == "session.idle" && e.props()["sessionID"] == sid; }));
  // Everything received so far, in order of arrival. The positions below are indexes into this
  // list.
  auto& evs = sse.seen;
  for (auto& e : evs) {
    // Events that aren't tied to a project have no directory, so the field is compared only where
    // it exists.
    if (e.data.contains("directory")) {
      EXPECT_EQ(e.data["directory"], project.string()) << e.type();
    }
  }

  // The order at the start of a turn is the stored user message, then the busy status, then the
  // assistant message.
  auto user_i = index_of(evs, [&](auto& e) { return e.type() == "message.updated" && e.props()["info"]["role"] == "user"; });
  ASSERT_NE(user_i, SIZE_MAX);
  std::string user_id = evs[user_i].props()["info"]["id"];
  auto busy_i = index_of(evs, [&](auto& e) { return e.type() == "session.status" && e.props()["status"]["type"] == "busy"; });
  auto asst_i = index_of(evs, [&](auto& e) { return e.type() == "message.updated" && e.props()["info"]["role"] == "assistant"; });
  ASSERT_NE(busy_i, SIZE_MAX);
  ASSERT_NE(asst_i, SIZE_MAX);
  EXPECT_LT(user_i, busy_i);
  EXPECT_LT(busy_i, asst_i);
  std::string asst_id = evs[asst_i].props()["info"]["id"];
  EXPECT_EQ(evs[asst_i].props()["info"]["parentID"], user_id);
  // Ids are compared as text, so sorting messages by id alone gives the order of the conversation.
  EXPECT_GT(asst_id, user_id) << "message ids sort oldest first";

  // Reasoning, then tools pending -> running -> completed, then the growing text.
  auto part_ev = [&](const std::string& type) {
    // The type is captured by copy, because the returned predicate outlives the parameter it came
    // from.
    return [type](const SseEvent& e) { return e.type() == "message.part.updated" && e.props()["part"]["type"] == type; };
  };
  auto reasoning_i = index_of(evs, part_ev("reasoning"));
  ASSERT_NE(reasoning_i, SIZE_MAX);
  for (std::string tool : {"read", "list", "bash", "edit"}) {
    auto is_tool = [&](const std::string& status) {
      // Both values are copied here too, since the status parameter is gone once is_tool returns.
      return [tool, status](const SseEvent& e) {
        return e.type() == "message.part.updated" && e.props()["part"]["type"] == "tool" &&
               e.props()["part"]["tool"] == tool && e.props()["part"]["state"]["status"] == status;
      };
    };
    auto p = index_of(evs, is_tool("pending")), ru = index_of(evs, is_tool("running")), c = index_of(evs, is_tool("completed"));
    // Only the last position needs an assertion. A missing pending or running state gives SIZE_MAX
    // on the left of a comparison below and fails there, while a missing completed state would
    // pass as the largest value.
    ASSERT_NE(c, SIZE_MAX) << tool;
    EXPECT_LT(p, ru) << tool;
    EXPECT_LT(ru, c) << tool;
    EXPECT_LT(reasoning_i, p) << tool;
  }
  std::size_t last_len = 0, text_updates = 0, last_text_i = 0;
  std::string last_part_id;
  for (std::size_t i = 0; i < evs.size(); ++i) {
    // The user's prompt is a text part too, so updates are narrowed to the assistant's message.
    if (!part_ev("text")(evs[i]) || evs[i].props()["part"]["messageID"] != asst_id) continue;
    auto len = evs[i].props()["part"]["text"].get<std::string>().size();
    // Each update carries the whole text so far, not just the new piece, so the length may stay
    // equal but must not shrink.
    EXPECT_GE(len, last_len);
    last_len = len;
    ++text_updates;
    last_text_i = i;
    std::string pid = evs[i].props()["part"]["id"];
    // Updates of one part repeat its id and a later part needs a higher one, so equality is
    // allowed.
    EXPECT_GE(pid, last_part_id);
    last_part_id = pid;
  }
  EXPECT_GT(text_updates, 3u) << "text grows in chunks";
  // The turn closes with the diff, then the idle status, then the idle event.
  auto diff_i = index_of(evs, [&](auto& e) { return e.type() == "session.diff"; });
  auto idle_i = index_of(evs, [&](auto& e) { return e.type() == "session.status" && e.props()["status"]["type"] == "idle"; });
  auto idle_ev = index_of(evs, [&](auto& e) { return e.type() == "session.idle"; });
  // Asserted because both "text before diff" and the lookup into the list below need a real
  // position. A missing idle status would still fail, being compared with the idle event that was
  // already waited for.
  ASSERT_NE(diff_i, SIZE_MAX);
  EXPECT_LT(last_text_i, diff_i);
  EXPECT_LT(diff_i, idle_i);
  EXPECT_LT(idle_i, idle_ev);
  auto diff = evs[diff_i].props()["diff"];
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0]["file"], "larkspan-notes.md");
  EXPECT_GT(diff[0]["additions"].get<int>(), 0);
  // The edit is real: the scripted tool writes into the project folder.
  EXPECT_TRUE(fs::exists(project / "larkspan-notes.md"));

  // The stored conversation matches.
  auto msgs = http->get("/session/" + sid + "/message").json_body();
  // One prompt and one answer, under the same ids as in the events, so a client can merge the
  // stream with what it loads.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0]["info"]["id"], user_id);
  EXPECT_EQ(msgs[1]["info"]["id"], asst_id);
  EXPECT_TRUE(msgs[1]["info"]["time"].contains("completed"));
  EXPECT_EQ(http->get("/session/" + sid + "/message?limit=1").json_body().size(), 1u);
  auto sdiff = http->get("/session/" + sid + "/diff").json_body();
  EXPECT_EQ(sdiff.size(), 1u);
  // Idle sessions are left out of the map, so an empty object means that no turn is running.
  EXPECT_EQ(http->get("/session/status").json_body(), json::object());
  // The title follows the first prompt.
  EXPECT_EQ(http->get("/session/" + sid).json_body()["title"], "Please look around");
}

TEST_F(StandinTest, AcceptsClientMadeIds) {
  auto s = create_session();
  std::string sid = s["id"];
  // A client id made "later" than anything the server made so far.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The milliseconds are shifted up by 12 bits (times 4096) and 4000 is put in the gap, near its
  // top value of 4095. The mask keeps the low 48 bits, which fit 12 hex digits. For a time of 1 ms
  // this gives 4096 + 4000 = 8096, written "000000001fa0".
  std::uint64_t v = (static_cast<std::uint64_t>(ms) * 4096 + 4000) & ((1ull << 48) - 1);
  char hex[13];
  // Zero padding to a fixed width makes text order equal numeric order. The buffer holds 12 digits
  // and the terminator.
  std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(v));
  std::string mid = std::string("msg_") + hex + "ABCDEFabcdef12";
  std::string pid = std::string("prt_") + hex + "ABCDEFabcdef13";
  auto r = http->post("/session/" + sid + "/message",
                      {{"messageID", mid}, {"parts", json::array({{{"id", pid}, {"type", "text"}, {"text", "quick"}}})}});
  ASSERT_EQ(r.status, 200) << r.body;
  auto body = r.json_body();
  EXPECT_EQ(body["info"]["parentID"], mid);
  // The server has to step past the client's id when it makes its own. Otherwise the answer would
  // sort before the prompt it belongs to.
  EXPECT_GT(body["info"]["id"].get<std::string>(), mid);
  // The same rule holds for parts: each one in the answer sorts after the client's part.
  for (auto& p : body["parts"]) EXPECT_GT(p["id"].get<std::string>(), pid);
  auto msgs = http->get("/session/" + sid + "/message").json_body();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0]["info"]["id"], mid);
  EXPECT_EQ(msgs[0]["parts"][0]["id"], pid);
}

TEST_F(StandinTest, AbortStopsTurnQuickly) {
  SseClient sse(server->port());
  auto s = create_session();
  std::string sid = s["id"];
  json answer;
  // The post blocks until the turn ends, so it runs on its own thread while this one aborts. The
  // thread fills in the answer, which therefore may be read only after the join.
  auto t = prompt_async(sid, "slow please", &answer);
  // Waiting for the first reasoning makes sure that the abort meets a turn already under way.
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) {
    return e.type() == "message.part.updated" && e.props()["part"]["type"] == "reasoning";
  }));
  auto t0 = std::chrono::steady_clock::now();
  auto r = http->post("/session/" + sid + "/abort", json::object());
  EXPECT_EQ(r.status, 200);
  // Five seconds is only the limit for the wait. The promise under test is the 100 ms below,
  // counted from just before the abort is sent.
  auto idle = sse.wait_for([&](const SseEvent& e) { return e.type() == "session.idle" && e.props()["sessionID"] == sid; }, 5000);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(idle);
  EXPECT_LT(ms, 100.0);
  t.join();
  // The aborted post still gets an answer, with the reason stored inside the message.
  EXPECT_EQ(answer["info"]["error"]["name"], "MessageAbortedError");
  EXPECT_EQ(http->get("/session/status").json_body(), json::object());
}

TEST_F(StandinTest, SessionIdsSortNewestFirstAndListFilters) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(create_session({{"title", "alpha " + std::to_string(i)}})["id"]);
  // Session ids run opposite to message ids: a later one is smaller, so plain ascending order
  // lists the newest first.
  EXPECT_GT(ids[0], ids[1]);
  EXPECT_GT(ids[1], ids[2]);
  auto child = create_session({{"parentID", ids[0]}, {"title", "beta child"}});
  // Three roots and one child make four. With roots only the child drops out, leaving three, and
  // the limit then cuts them to two.
  EXPECT_EQ(http->get("/session").json_body().size(), 4u);
  EXPECT_EQ(http->get("/session?roots=true").json_body().size(), 3u);
  EXPECT_EQ(http->get("/session?roots=true&limit=2").json_body().size(), 2u);
  // The title holds "beta" in lower case, so the search has to ignore case.
  auto found = http->get("/session?search=BETA").json_body();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["id"], child["id"]);
  // Another directory has its own sessions.
  auto other = home.path / "other";
  fs::create_directories(other);
  EXPECT_EQ(http->request("GET", "/session", "", {{"x-ferncast-directory", other.string()}}).json_body().size(), 0u);

  auto upd = http->patch("/session/" + ids[1], {{"title", "renamed"}});
  EXPECT_EQ(upd.json_body()["title"], "renamed");
  // Only the archived time is sent within the nested object, and the session keeps the value as
  // given.
  auto arch = http->patch("/session/" + ids[1], {{"time", {{"archived", 1234}}}});
  EXPECT_EQ(arch.json_body()["time"]["archived"], 1234);

  // Delete takes the children along.
  EXPECT_EQ(http->del("/session/" + ids[0]).status, 200);
  EXPECT_EQ(http->get("/session/" + ids[0]).status, 404);
  EXPECT_EQ(http->get("/session/" + child["id"].get<std::string>()).status, 404);
  EXPECT_EQ(http->get("/session/nope").json_body()["data"]["message"], "Session not found: nope");
}

TEST_F(StandinTest, ForkCopiesMessagesBeforeTheChosenOne) {
  auto s = create_session();
  std::string sid = s["id"];
  http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "quick one"}}})}});
  http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "quick two"}}})}});
  auto msgs = http->get("/session/" + sid + "/message").json_body();
  // Two prompts give user, assistant, user, assistant. The message at index 2 is the second
  // prompt.
  ASSERT_EQ(msgs.size(), 4u);
  auto fork = http->post("/session/" + sid + "/fork", {{"messageID", msgs[2]["info"]["id"]}}).json_body();
  auto fmsgs = http->get("/session/" + fork["id"].get<std::string>() + "/message").json_body();
  // The chosen message itself isn't copied, so the fork holds just the first prompt and its
  // answer.
  ASSERT_EQ(fmsgs.size(), 2u);
  // The copied answer must point to the copied prompt. If the fork hands out new ids, a parent id
  // carried over unchanged would fail here.
  EXPECT_EQ(fmsgs[1]["info"]["parentID"], fmsgs[0]["info"]["id"]);
}

TEST_F(StandinTest, PermissionIsAskedAndAnswered) {
  SseClient sse(server->port());
  auto sid = create_session()["id"].get<std::string>();
  json answer;
  // The turn stops until the permission is answered, so the prompt has to run on another thread or
  // the reply below could never be sent.
  auto t = prompt_async(sid, "edit with permission", &answer);
  auto asked = sse.wait_for([](const SseEvent& e) { return e.type() == "permission.asked"; });
  ASSERT_TRUE(asked);
  auto req = asked->props();
  EXPECT_EQ(req["sessionID"], sid);
  EXPECT_EQ(req["permission"], "edit");
  EXPECT_TRUE(req["tool"].contains("callID"));
  // The open request can also be fetched, so a client that connects late needn't have seen the
  // event.
  auto list = http->get("/permission").json_body();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], req["id"]);
  auto r = http->post("/session/" + sid + "/permissions/" + req["id"].get<std::string>(), {{"response", "once"}});
  EXPECT_EQ(r.status, 200);
  ASSERT_TRUE(sse.wait_for([](const SseEvent& e) { return e.type() == "permission.replied"; }));
  // The answer is complete only after the join, and the loop below reads the tool's final state
  // from it.
  t.join();
  bool edited = false;
  for (auto& p : answer["parts"])
    if (p["type"] == "tool" && p["tool"] == "edit") edited = p["state"]["status"] == "completed";
  EXPECT_TRUE(edited);
  // An answered request leaves the list.
  EXPECT_EQ(http->get("/permission").json_body().size(), 0u);
}

TEST_F(StandinTest, RejectedPermissionFailsTheTool) {
  SseClient sse(server->port());
  auto sid = create_session()["id"].get<std::string>();
  json answer;
  auto t = prompt_async(sid, "quick permission", &answer);
  auto asked = sse.wait_for([](const SseEvent& e) { return e.type() == "permission.asked"; });
  ASSERT_TRUE(asked);
  http->post("/session/" + sid + "/permissions/" + asked->props()["id"].get<std::string>(), {{"response", "reject"}});
  // The join returning at all shows that a rejection ends the wait and lets the turn finish
  // instead of leaving it stuck.
  t.join();
  bool failed = false;
  // The refusal is recorded as the tool's own state, an error on the edit part.
  for (auto& p : answer["parts"])
    if (p["type"] == "tool" && p["tool"] == "edit") failed = p["state"]["status"] == "error";
  EXPECT_TRUE(failed);
}

TEST_F(StandinTest, QuestionIsAskedAndReplied) {
  SseClient sse(server->port());
  auto sid = create_session()["id"].get<std::string>();
  json answer;
  auto t = prompt_async(sid, "quick question", &answer);
  auto asked = sse.wait_for([](const SseEvent& e) { return e.type() == "question.asked"; });
  ASSERT_TRUE(asked);
  auto q = asked->props();
  ASSERT_EQ(q["questions"].size(), 1u);
  EXPECT_GE(q["questions"][0]["options"].size(), 2u);
  EXPECT_EQ(http->get("/question").json_body().size(), 1u);
  // The answers are a list of lists: one inner list for each question, holding the chosen options.
  // One question with one choice is [["Quick"]].
  auto r = http->post("/question/" + q["id"].get<std::string>() + "/reply", {{"answers", json::array({json::array({"Quick"})})}});
  EXPECT_EQ(r.status, 200);
  ASSERT_TRUE(sse.wait_for([](const SseEvent& e) { return e.type() == "question.replied"; }));
  t.join();
  bool answered = false;
  // The choice is stored with the tool part, so it can be shown later without the question event.
  for (auto& p : answer["parts"])
    if (p["type"] == "tool" && p["tool"] == "question")
      answered = p["state"]["metadata"]["answers"] == json::array({json::array({"Quick"})});
  EXPECT_TRUE(answered);
}

TEST_F(StandinTest, FailRetryAndSubagentScripts) {
  SseClient sse(server->port());
  auto sid = create_session()["id"].get<std::string>();
  auto r = http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "please fail"}}})}});
  // A failed turn is reported inside the message it returns, so a client has to look for the error
  // there.
  EXPECT_EQ(r.json_body()["info"]["error"]["name"], "APIError");
  ASSERT_TRUE(sse.wait_for([](const SseEvent& e) { return e.type() == "session.error"; }));

  r = http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "quick retry"}}})}});
  EXPECT_EQ(r.status, 200);
  // The retry status came while the post was running. The stream keeps received events, so it's
  // still found after the answer.
  ASSERT_TRUE(sse.wait_for([](const SseEvent& e) {
    return e.type() == "session.status" && e.props()["status"]["type"] == "retry" && e.props()["status"].contains("next");
  }));

  r = http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "quick subagent"}}})}});
  std::string child;
  auto sub = r.json_body();
  // The task tool's part names the session it started. This is the link from the parent's
  // conversation to the child's.
  for (auto& p : sub["parts"])
    if (p["type"] == "tool" && p["tool"] == "task") child = p["state"]["metadata"]["sessionId"];
  ASSERT_FALSE(child.empty());
  auto cs = http->get("/session/" + child).json_body();
  EXPECT_EQ(cs["parentID"], sid);
  // The child holds a full exchange of its own, a prompt and an answer.
  EXPECT_EQ(http->get("/session/" + child + "/message").json_body().size(), 2u);
}

// A provider's raw JSON error reaches the client unchanged, in the retry status and the error.
TEST_F(StandinTest, OverloadedRetriesAndFailsWithJsonText) {
  SseClient sse(server->port());
  auto sid = create_session()["id"].get<std::string>();
  // A raw literal keeps the JSON quotes unescaped, so the text is compared exactly as a client
  // receives it.
  const std::string raw = R"(Error: {"error":{"type":"overloaded","message":"busy"}})";
  auto r = http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "quick overloaded"}}})}});
  EXPECT_EQ(r.json_body()["info"]["error"]["name"], "APIError");
  EXPECT_EQ(r.json_body()["info"]["error"]["data"]["message"], raw);
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) {
    return e.type() == "session.status" && e.props()["status"]["type"] == "retry" && e.props()["status"]["message"] == raw;
  }));
}

// The default reasoning opens with a bold topic, which clients show as the turn's status.
TEST_F(StandinTest, ReasoningOpensWithABoldTopic) {
  auto sid = create_session()["id"].get<std::string>();
  auto r = http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "look around"}}})}});
  auto answer = r.json_body();
  std::string reasoning;
  for (auto& p : answer["parts"])
    if (p["type"] == "reasoning") reasoning = p["text"];
  // Searching backwards from position 0 can match only at the start, so this is a "begins with"
  // test.
  EXPECT_EQ(reasoning.rfind("**Planning the fix**", 0), 0u) << reasoning;
}

// "stream N" sends a long answer as many small updates rather than a few large ones.
TEST_F(StandinTest, StreamSendsALongAnswerInSmallChunks) {
  SseClient sse(server->port());
  auto sid = create_session()["id"].get<std::string>();
  auto r = http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "quick stream 1"}}})}});
  auto answer = r.json_body();
  std::string text;
  for (auto& p : answer["parts"])
    if (p["type"] == "text") text = p["text"];
  EXPECT_GE(text.size(), 1000u);
  std::size_t updates = 0;
  // The predicate also counts as it goes. It sees the events one after another until idle, so by
  // the end each text update carrying a delta has been counted.
  ASSERT_TRUE(sse.wait_for([&](const SseEvent& e) {
    if (e.type() == "message.part.updated" && e.props()["part"]["type"] == "text" && e.props().contains("delta")) ++updates;
    return e.type() == "session.idle";
  }));
  // This bounds the average chunk at about 24 bytes: a text of 1200 bytes needs at least 50
  // updates.
  EXPECT_GE(updates, text.size() / 24);
}

TEST_F(StandinTest, CatalogueAndMisc) {
  auto prov = http->get("/provider").json_body();
  EXPECT_NE(std::find(prov["connected"].begin(), prov["connected"].end(), "quillmark"), prov["connected"].end());
  bool has_cost = false;
  // The provider is searched for by id, so its place in the list doesn't matter.
  for (auto& p : prov["all"])
    if (p["id"] == "quillmark") has_cost = p["models"]["quill-standard"]["cost"].contains("input");
  EXPECT_TRUE(has_cost);
  auto agents = http->get("/agent").json_body();
  std::set<std::string> names;
  for (auto& a : agents) names.insert(a["name"]);
  EXPECT_TRUE(names.count("build") && names.count("plan"));
  EXPECT_TRUE(http->get("/provider/auth").json_body().contains("quillmark"));
  // The two entries begin in opposite states, so one connect and one disconnect must swap them
  // exactly.
  EXPECT_EQ(http->get("/mcp").json_body(),
            (json{{"web-search", {{"status", "disabled"}}}, {"workspace-files", {{"status", "connected"}}}}));
  EXPECT_EQ(http->post("/mcp/web-search/connect", json::object()).status, 200);
  EXPECT_EQ(http->post("/mcp/workspace-files/disconnect", json::object()).status, 200);
  EXPECT_EQ(http->get("/mcp").json_body(),
            (json{{"web-search", {{"status", "connected"}}}, {"workspace-files", {{"status", "disabled"}}}}));
  EXPECT_EQ(http->post("/mcp/nothing/connect", json::object()).status, 404);
  EXPECT_EQ(http->get("/lsp").json_body(), json::array());
  EXPECT_FALSE(http->get("/command").json_body().empty());
  // A route that is known but not supported answers 501 with a message, whereas an unknown one
  // below answers 404. A client can tell the two apart.
  auto ni = http->get("/find?pattern=x");
  EXPECT_EQ(ni.status, 501);
  EXPECT_TRUE(ni.json_body()["data"].contains("message"));
  EXPECT_EQ(http->get("/no/such/route").status, 404);
  auto cfg = http->patch("/global/config", {{"theme", "dark"}});
  EXPECT_EQ(cfg.json_body()["theme"], "dark");
  // Read back in a separate request, to show that the change was kept and not just echoed.
  EXPECT_EQ(http->get("/global/config").json_body()["theme"], "dark");
}

TEST_F(StandinTest, RestartKeepsSessions) {
  auto s = create_session();
  std::string sid = s["id"];
  http->post("/session/" + sid + "/message", {{"parts", json::array({{{"type", "text"}, {"text", "quick remember me"}}})}});
  server->stop();
  // The new server gets the same home and project but shares no memory with the stopped one, so
  // what it lists must have been stored on disk.
  server = std::make_unique<Server>(home.path, project);
  // The old client was bound to the old server's port, so it's replaced as well, with the same
  // project header.
  http = std::make_unique<HttpClient>(server->port(), std::map<std::string, std::string>{{"x-ferncast-directory", project.string()}});
  auto list = http->get("/session").json_body();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], sid);
  // The title taken from the first prompt is kept along with the session.
  EXPECT_EQ(list[0]["title"], "quick remember me");
  EXPECT_EQ(http->get("/session/" + sid + "/message").json_body().size(), 2u);
}
