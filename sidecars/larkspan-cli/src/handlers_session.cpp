// Sessions, messages, parts, permissions and questions.
#include "app.hpp"
#include "ids.hpp"
#include "projects.hpp"
#include "script_hangup.hpp"
#include "scripted_agent.hpp"
#include "util.hpp"

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;
using Aw = asio::awaitable<Response>;

// Serves sessions and what belongs to them: messages, parts, permission requests and questions.
// Most handlers first call app.require_session, then read or change the record; changes are made
// to a local copy and take effect through app.save_session. Prompts, commands, shell calls and
// summaries go to app.agent->submit, which differs by kind and is awaited before the answer.
// Deleting and reverting abort agent work before touching the stored session.
// register_session_routes binds the handlers to their paths.
static std::optional<long long> int_param(const Request& r, const char* name) {
  auto v = r.q(name);
  // A missing and an empty parameter both mean "not given", so the caller's default applies.
  if (!v || v->empty()) return std::nullopt;
  try {
    // stoll throws both for text that does not begin with a number and for values beyond long
    // long; either one becomes a bad request naming the parameter.
    return std::stoll(*v);
  } catch (...) {
    throw_bad_request(std::string("invalid ") + name);
  }
}

// "true" and "1" count as true; anything else, including "TRUE" or a missing parameter, is false
// and raises no error.
static bool bool_param(const Request& r, const char* name) {
  auto v = r.q(name);
  return v && (*v == "true" || *v == "1");
}

static Aw session_list(App& app, Request& r) {
  Store::SessionQuery q;
  q.directory = r.directory;
  q.roots = bool_param(r, "roots");
  if (auto s = r.q("search"); s && !s->empty()) q.search = *s;
  q.start = int_param(r, "start");
  q.limit = int_param(r, "limit");
  json out = json::array();
  for (auto& s : app.store->list_sessions(q)) out.push_back(std::move(s));
  co_return Response::json(out);
}

static Aw session_create(App& app, Request& r) {
  auto body = r.json();
  if (!body.is_object()) body = json::object();
  // Called for its effect on the project registry, before the session is created in that
  // directory.
  app.projects->for_directory(r.directory);
  co_return Response::json(app.create_session(r.directory, body));
}

static Aw session_status(App& app, Request& r) { co_return Response::json(app.agent->status_map(r.directory)); }

// Removes a session and its descendants, children first, so that no child is left pointing to a
// deleted parent. For A with child B and grandchild C, the order is C, B, A, with one event for
// each.
static void delete_tree(App& app, const std::string& id) {
  for (auto& child : app.store->child_session_ids(id)) delete_tree(app, child);
  // The record is read before it is deleted because the event below needs its directory and
  // content. An id that no longer exists is passed over quietly, which is why session_delete
  // checks the top one itself.
  auto s = app.store->get_session(id);
  if (!s) return;
  // The agent is stopped first, so that it is not left working on a session whose record is gone.
  app.agent->abort(id);
  app.store->delete_session(id);
  app.forget_session(id);
  app.publish(s->value("directory", std::string()), "session.deleted", {{"info", *s}});
}

static Aw session_delete(App& app, Request& r) {
  app.require_session(r.param("sessionID"));
  delete_tree(app, r.param("sessionID"));
  co_return Response::json(true);
}

static Aw session_get(App& app, Request& r) { co_return Response::json(app.require_session(r.param("sessionID"))); }

static Aw session_update(App& app, Request& r) {
  // This is a copy: if a later check throws, nothing has been saved, even when the title was
  // already changed in it.
  auto s = app.require_session(r.param("sessionID"));
  auto body = r.json();
  if (!body.is_object()) throw_bad_request("The request body must be an object");
  if (body.contains("title")) {
    if (!body["title"].is_string()) throw_bad_request("title must be a text");
    s["title"] = body["title"];
  }
  if (body.contains("time") && body["time"].is_object() && body["time"].contains("archived")) {
    // Null takes the session out of the archive, a number sets the archive time, and a missing key
    // leaves the state as it is.
    if (body["time"]["archived"].is_null())
      s["time"].erase("archived");
    else if (body["time"]["archived"].is_number())
      s["time"]["archived"] = body["time"]["archived"];
    else
      throw_bad_request("time.archived must be a number");
  }
  s["time"]["updated"] = now_ms();
  app.save_session(s);
  co_return Response::json(s);
}

static Aw session_todo(App& app, Request& r) {
  app.require_session(r.param("sessionID"));
  co_return Response::json(app.store->get_todos(r.param("sessionID")));
}

static Aw session_fork(App& app, Request& r) {
  auto src = app.require_session(r.param("sessionID"));
  auto body = r.json();
  std::string upto = body.is_object() ? body.value("messageID", std::string()) : std::string();
  // No limit is passed, so the copy starts from the full history.
  auto msgs = app.store->list_messages(src["id"], std::nullopt);
  std::string title = src.value("title", std::string("Session"));
  auto fork = app.create_session(src.value("directory", r.directory), {{"title", title + " (fork #1)"}});
  std::map<std::string, std::string> remap;
  for (auto& m : msgs) {
    auto info = m["info"];
    // Ids are compared as text, which works because they are made in ascending order and the list
    // follows that order. The named message is left out: forking msg_1, msg_2, msg_3 at msg_2
    // copies msg_1 alone. Without a messageID everything is copied.
    if (!upto.empty() && info["id"].get<std::string>() >= upto) break;
    std::string nid = ids::ascending("msg");
    // Old ids are mapped to new ones so that replies can point to the copied parent. A parent has
    // to come before its reply in the list; one that was not copied keeps its old id in the reply.
    remap[info["id"]] = nid;
    info["id"] = nid;
    info["sessionID"] = fork["id"];
    if (info.contains("parentID") && info["parentID"].is_string() && remap.count(info["parentID"]))
      info["parentID"] = remap[info["parentID"]];
    app.save_message(info);
    // Each part is copied by value and given its own id plus the new message and session ids, so
    // the fork shares no part with its source.
    for (auto p : m["parts"]) {
      p["id"] = ids::ascending("prt");
      p["messageID"] = nid;
      p["sessionID"] = fork["id"];
      app.save_part(p);
    }
  }
  co_return Response::json(fork);
}

static Aw session_abort(App& app, Request& r) {
  app.require_session(r.param("sessionID"));
  app.agent->abort(r.param("sessionID"));
  co_return Response::json(true);
}

static Aw session_share(App& app, Request& r) {
  auto s = app.require_session(r.param("sessionID"));
  // The link is built from the current host name and port and stored with the session, so it keeps
  // those values until the session is shared again.
  s["share"] = {{"url", "http://" + app.hostname + ":" + std::to_string(app.port) + "/share/" +
                            s["id"].get<std::string>()}};
  s["time"]["updated"] = now_ms();
  app.save_session(s);
  co_return Response::json(s);
}

static Aw session_unshare(App& app, Request& r) {
  auto s = app.require_session(r.param("sessionID"));
  // Erasing a missing key does nothing, so a session that was not shared is accepted too; its
  // update time still moves.
  s.erase("share");
  s["time"]["updated"] = now_ms();
  app.save_session(s);
  co_return Response::json(s);
}

static Aw session_diff(App& app, Request& r) {
  app.require_session(r.param("sessionID"));
  if (auto mid = r.q("messageID"); mid && !mid->empty()) {
    auto m = app.store->get_message(*mid);
    if (!m) throw_not_found("Message not found: " + *mid);
    // The default covers a message without a summary or without diffs, which answers with an empty
    // list. Without a messageID the diff of the whole session is returned below.
    co_return Response::json(m->value("/summary/diffs"_json_pointer, json::array()));
  }
  co_return Response::json(app.session_diff(r.param("sessionID")));
}

static Aw session_summarize(App& app, Request& r) {
  app.require_session(r.param("sessionID"));
  auto body = r.json();
  if (!body.is_object()) body = json::object();
  // The client sends the two ids side by side, and they are nested under "model" here for submit.
  // With either one missing the body goes on unchanged.
  if (body.contains("providerID") && body.contains("modelID"))
    body["model"] = {{"providerID", body["providerID"]}, {"modelID", body["modelID"]}};
  co_await app.agent->submit(r.param("sessionID"), body, ScriptedAgent::Kind::Summarize);
  co_return Response::json(true);
}

static Aw session_messages(App& app, Request& r) {
  app.require_session(r.param("sessionID"));
  co_return Response::json(app.store->list_messages(r.param("sessionID"), int_param(r, "limit")));
}

static Aw session_prompt(App& app, Request& r) {
  auto body = r.json();
  // The body is moved away in this branch, so the test must come first and nothing may read the
  // body afterwards. Other prompts are answered with the result of submit.
  if (prompt_hangs_up(body)) co_return co_await submit_and_hang_up(app, r.param("sessionID"), std::move(body));
  co_return Response::json(co_await app.agent->submit(r.param("sessionID"), body, ScriptedAgent::Kind::Prompt));
}

static Aw session_command(App& app, Request& r) {
  auto body = r.json();
  co_return Response::json(co_await app.agent->submit(r.param("sessionID"), body, ScriptedAgent::Kind::Command));
}

static Aw session_shell(App& app, Request& r) {
  auto body = r.json();
  co_return Response::json(co_await app.agent->submit(r.param("sessionID"), body, ScriptedAgent::Kind::Shell));
}

static Aw session_revert(App& app, Request& r) {
  auto s = app.require_session(r.param("sessionID"));
  auto body = r.json();
  std::string mid = body.is_object() ? body.value("messageID", std::string()) : std::string();
  if (mid.empty()) throw_bad_request("messageID is required");
  if (!app.store->get_message(mid)) throw_not_found("Message not found: " + mid);
  // A running turn is aborted before the mark is stored.
  if (app.agent->busy(s["id"])) app.agent->abort(s["id"]);
  // Reverting stores a mark in the session and deletes no messages here, which is why
  // session_unrevert can undo it by erasing that mark.
  json revert{{"messageID", mid}};
  // The body is known to be an object by now, since any other body would have left mid empty. A
  // partID narrows the mark to one part of the message.
  if (body.contains("partID") && body["partID"].is_string()) revert["partID"] = body["partID"];
  s["revert"] = revert;
  s["time"]["updated"] = now_ms();
  app.save_session(s);
  co_return Response::json(s);
}

static Aw session_unrevert(App& app, Request& r) {
  auto s = app.require_session(r.param("sessionID"));
  s.erase("revert");
  s["time"]["updated"] = now_ms();
  app.save_session(s);
  co_return Response::json(s);
}

static Aw part_delete(App& app, Request& r) {
  app.require_session(r.param("sessionID"));
  if (!app.remove_part(r.param("sessionID"), r.param("messageID"), r.param("partID")))
    throw_not_found("Part not found: " + r.param("partID"));
  co_return Response::json(true);
}

static Aw permission_respond(App& app, Request& r) {
  auto body = r.json();
  std::string response = body.is_object() ? body.value("response", std::string()) : std::string();
  if (!app.agent->respond_permission(r.param("sessionID"), r.param("permissionID"), response))
    throw_not_found("Permission request not found: " + r.param("permissionID"));
  co_return Response::json(true);
}

static Aw permission_list(App& app, Request& r) { co_return Response::json(app.agent->permissions(r.directory)); }
static Aw question_list(App& app, Request& r) { co_return Response::json(app.agent->questions(r.directory)); }

static Aw question_reply(App& app, Request& r) {
  auto body = r.json();
  // Missing answers count as an empty list, while a value of another type is refused.
  json answers = body.is_object() && body.contains("answers") ? body["answers"] : json::array();
  if (!answers.is_array()) throw_bad_request("answers must be a list");
  if (!app.agent->reply_question(r.param("requestID"), answers))
    throw_not_found("Question not found: " + r.param("requestID"));
  co_return Response::json(true);
}

static Aw question_reject(App& app, Request& r) {
  // A question is found by its request id alone, so no session is looked up; a false result means
  // there was none to reject.
  if (!app.agent->reject_question(r.param("requestID")))
    throw_not_found("Question not found: " + r.param("requestID"));
  co_return Response::json(true);
}

#define ROUTE(M, P, OP, FN) app.router.add(M, P, OP, [&app](Request& r) { return FN(app, r); })

void register_session_routes(App& app) {
  ROUTE("GET", "/session", "session.list", session_list);
  ROUTE("POST", "/session", "session.create", session_create);
  // GET /session/status also fits the pattern /session/{sessionID}, so the fixed path is
  // registered before it. Keep this order unless the router is known to prefer fixed segments.
  ROUTE("GET", "/session/status", "session.status", session_status);
  ROUTE("DELETE", "/session/{sessionID}", "session.delete", session_delete);
  ROUTE("GET", "/session/{sessionID}", "session.get", session_get);
  ROUTE("PATCH", "/session/{sessionID}", "session.update", session_update);
  ROUTE("GET", "/session/{sessionID}/todo", "session.todo", session_todo);
  ROUTE("POST", "/session/{sessionID}/fork", "session.fork", session_fork);
  ROUTE("POST", "/session/{sessionID}/abort", "session.abort", session_abort);
  ROUTE("POST", "/session/{sessionID}/share", "session.share", session_share);
  ROUTE("DELETE", "/session/{sessionID}/share", "session.unshare", session_unshare);
  ROUTE("GET", "/session/{sessionID}/diff", "session.diff", session_diff);
  ROUTE("POST", "/session/{sessionID}/summarize", "session.summarize", session_summarize);
  ROUTE("GET", "/session/{sessionID}/message", "session.messages", session_messages);
  ROUTE("POST", "/session/{sessionID}/message", "session.prompt", session_prompt);
  ROUTE("POST", "/session/{sessionID}/command", "session.command", session_command);
  ROUTE("POST", "/session/{sessionID}/shell", "session.shell", session_shell);
  ROUTE("POST", "/session/{sessionID}/revert", "session.revert", session_revert);
  ROUTE("POST", "/session/{sessionID}/unrevert", "session.unrevert", session_unrevert);
  ROUTE("DELETE", "/session/{sessionID}/message/{messageID}/part/{partID}", "part.delete", part_delete);
  ROUTE("POST", "/session/{sessionID}/permissions/{permissionID}", "permission.respond", permission_respond);
  ROUTE("GET", "/permission", "permission.list", permission_list);
  ROUTE("GET", "/question", "question.list", question_list);
  ROUTE("POST", "/question/{requestID}/reply", "question.reply", question_reply);
  ROUTE("POST", "/question/{requestID}/reject", "question.reject", question_reject);
}

}  // namespace lk
