/*
 * Plays a coding agent without a model: words found in the prompt choose which steps a turn takes,
 * and every step is stored and published as if a provider had produced it. A request saves the
 * user message, joins its session's queue and waits on a signal, while one coroutine per session
 * takes jobs in order and builds the assistant message part by part. All pauses and all waits for
 * a user's reply use the single timer of the session's Run, so cancelling that timer wakes the
 * turn to look at its flags again. Permission and question requests sit in maps until a reply or
 * an abort marks them answered. A turn ends by closing open parts, computing diffs and reporting
 * idle, in that order.
 */
#include "scripted_agent.hpp"
#include "scripted_agent_turn.hpp"

#include "app.hpp"
#include "file_watch.hpp"
#include "big_edit.hpp"
#include "script_changes.hpp"
#include "catalog.hpp"
#include "diff_util.hpp"
#include "ids.hpp"
#include "process.hpp"
#include "projects.hpp"
#include "util.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <algorithm>
#include <ctime>
#include <set>

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;

namespace {
// Thrown wherever a turn notices that its run was aborted, to unwind the nested coroutines at
// once. It does not derive from std::exception, so the handler in run_loop would not catch it;
// run_job must.
struct Aborted {};
// Ends a turn on purpose with a provider-style error. run_job turns the message into an APIError
// with status 500 on the assistant message.
struct ScriptedFailure {
  std::string message;
};
}  // namespace

ScriptedAgent::ScriptedAgent(App& app) : app_(app) {}
ScriptedAgent::~ScriptedAgent() = default;

// Finds the owning shared_ptr for a plain reference by comparing addresses, because pending
// requests must refer to the run without keeping a raw pointer. Gives nullptr when the run is not
// registered.
std::shared_ptr<ScriptedAgent::Run> ScriptedAgent::run_of(Run& r) {
  for (auto& [sid, run] : runs_)
    if (run.get() == &r) return run;
  return nullptr;
}

// Stretches a delay in proportion to the configured chunk interval, with 15 ms as the neutral
// value. For a base of 1500, an interval of 15 gives 1500 ms, 3 gives 300 ms and 0 removes the
// wait.
long long ScriptedAgent::scaled(long long base_ms) const { return base_ms * app_.faults.chunk_ms / 15; }

// Idle is stored as the absence of an entry, so status_map lists just the sessions that are doing
// something. The event is published in both cases, since clients need to hear about the return to
// idle.
void ScriptedAgent::set_status(const std::string& session_id, const json& status) {
  if (status.value("type", std::string()) == "idle")
    status_.erase(session_id);
  else
    status_[session_id] = status;
  app_.publish(app_.session_directory(session_id), "session.status", {{"sessionID", session_id}, {"status", status}});
}

// The map entry stays after run_loop ends so that the Run can be reused, which is why finding it
// is not enough and the flag decides.
bool ScriptedAgent::busy(const std::string& session_id) const {
  auto it = runs_.find(session_id);
  return it != runs_.end() && it->second->running;
}

// An empty directory matches every session; otherwise the session's own directory must be equal to
// it as text.
json ScriptedAgent::status_map(const std::string& directory) const {
  json out = json::object();
  for (auto& [sid, st] : status_)
    if (directory.empty() || app_.session_directory(sid) == directory) out[sid] = st;
  return out;
}

// Answered requests are skipped because an entry stays in the map between the reply and the moment
// the waiting turn wakes up and erases it.
json ScriptedAgent::permissions(const std::string& directory) const {
  json out = json::array();
  for (auto& [id, p] : permissions_)
    if (!p.answered && (directory.empty() || p.directory == directory)) out.push_back(p.request);
  return out;
}

json ScriptedAgent::questions(const std::string& directory) const {
  json out = json::array();
  for (auto& [id, q] : questions_)
    if (!q.answered && (directory.empty() || q.directory == directory)) out.push_back(q.request);
  return out;
}

// Records the user's decision and wakes the turn waiting in edit_file. Returns false for an
// unknown id, a request already answered, or one of another session; an empty session id skips
// that last test. An unknown reply word throws and leaves the request open.
bool ScriptedAgent::respond_permission(const std::string& session_id, const std::string& id,
                                       const std::string& response) {
  auto it = permissions_.find(id);
  if (it == permissions_.end() || it->second.answered) return false;
  if (!session_id.empty() && it->second.request.value("sessionID", std::string()) != session_id) return false;
  if (response != "once" && response != "always" && response != "reject")
    throw_bad_request("response must be once, always or reject");
  it->second.answered = true;
  it->second.reply = response;
  app_.publish(it->second.directory, "permission.replied",
               {{"sessionID", it->second.request["sessionID"]}, {"requestID", id}, {"reply", response}});
  // Cancelling the timer is what resumes wait_for, which then tests its predicate again. The
  // answered flag and the reply must therefore be set before this point. The lock fails harmlessly
  // if the run no longer exists.
  if (auto run = it->second.run.lock()) run->sleeper.cancel();
  return true;
}

bool ScriptedAgent::reply_question(const std::string& id, const json& answers) {
  auto it = questions_.find(id);
  if (it == questions_.end() || it->second.answered) return false;
  // Runs before any change, so if the check throws, the question stays open and can be answered
  // again.
  check_question_answers(it->second.request, answers);
  it->second.answered = true;
  it->second.answers = answers;
  app_.publish(it->second.directory, "question.replied",
               {{"sessionID", it->second.request["sessionID"]}, {"requestID", id}, {"answers", it->second.answers}});
  if (auto run = it->second.run.lock()) run->sleeper.cancel();
  return true;
}

// A dismissal counts as answered too, which ends the wait; the rejected flag is what lets the
// waiting tool tell it from a real answer.
bool ScriptedAgent::reject_question(const std::string& id) {
  auto it = questions_.find(id);
  if (it == questions_.end() || it->second.answered) return false;
  it->second.answered = true;
  it->second.rejected = true;
  app_.publish(it->second.directory, "question.rejected",
               {{"sessionID", it->second.request["sessionID"]}, {"requestID", id}});
  if (auto run = it->second.run.lock()) run->sleeper.cancel();
  return true;
}

// Stops the running turn and drops everything queued behind it. Returns true if there was
// something to stop. The turn itself is not finished here: flags are set and the timer is
// cancelled, and run_job does the closing work when its coroutine resumes.
bool ScriptedAgent::abort(const std::string& session_id) {
  auto it = runs_.find(session_id);
  if (it == runs_.end()) return false;
  auto run = it->second;
  bool was = run->running || !run->queue.empty();
  // Queued prompts end without a reply.
  for (auto& job : run->queue) {
    // The result must be in place before the signal fires, because the submit call waiting on it
    // returns job->result as soon as it resumes.
    job->result = {{"info", job->user}, {"parts", job->user_parts}};
    job->done->fire();
  }
  run->queue.clear();
  if (run->running) {
    // Set before the cancel, so that the woken coroutine sees the flag and throws instead of
    // carrying on as if its pause were over.
    run->aborted = true;
    run->sleeper.cancel();
    // The whole process group is signalled, not just the shell, so that commands started by the
    // shell end as well and bash_tool's wait can return.
    for (int pid : run->pids) kill_process_group(pid);
    // Open requests of the session (and its sub-agents) are withdrawn.
    for (auto& [id, p] : permissions_)
      if (!p.answered && p.run.lock() == run) {
        // Marking the request answered takes it out of the open list and makes later replies
        // return false. It also makes the waiting predicate true, so wait_for relies on its final
        // aborted check to throw.
        p.answered = true;
        p.reply = "reject";
        app_.publish(p.directory, "permission.replied",
                     {{"sessionID", p.request["sessionID"]}, {"requestID", id}, {"reply", "reject"}});
      }
    for (auto& [id, q] : questions_)
      if (!q.answered && q.run.lock() == run) {
        q.answered = true;
        q.rejected = true;
        app_.publish(q.directory, "question.rejected", {{"sessionID", q.request["sessionID"]}, {"requestID", id}});
      }
  }
  return was;
}

void ScriptedAgent::abort_all() {
  // The ids are copied first so that runs_ is not being iterated while abort fires signals and
  // publishes events.
  std::vector<std::string> ids;
  for (auto& [sid, run] : runs_) ids.push_back(sid);
  for (auto& sid : ids) abort(sid);
}

// Pauses a turn and doubles as its abort point: the flag is tested before and after the wait, so
// even a zero delay stops an aborted turn. The timer is shared by the whole run and setting a new
// expiry cancels an earlier wait, so a run can have just one waiter at a time.
asio::awaitable<void> ScriptedAgent::sleep(Run& run, long long ms) {
  if (run.aborted) throw Aborted{};
  if (ms > 0) {
    run.sleeper.expires_after(std::chrono::milliseconds(ms));
    // as_tuple delivers the cancellation error as a value rather than an exception. A cancelled
    // sleep therefore ends early and quietly, and the flag alone decides whether the turn stops.
    co_await run.sleeper.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  if (run.aborted) throw Aborted{};
}

// Blocks the turn until the predicate holds. The loop is needed because a cancelled timer says
// that something changed, not what changed.
asio::awaitable<void> ScriptedAgent::wait_for(Run& run, std::function<bool()> pred) {
  while (!pred()) {
    if (run.aborted) throw Aborted{};
    // The expiry lies at the end of time, so in practice the wait ends by cancellation. Whoever
    // makes the predicate true has to cancel the timer too, or the turn stays suspended.
    run.sleeper.expires_at(asio::steady_timer::time_point::max());
    co_await run.sleeper.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  // An abort marks open requests answered, which can end the loop through the predicate; without
  // this check the turn would go on as though the user had replied.
  if (run.aborted) throw Aborted{};
}

// ---------------------------------------------------------------------------
// Submission

static json model_ref(const json& body, const LoadedConfig& cfg) {
  // Later sources override earlier ones: these defaults, then the merged configuration, then the
  // request body.
  std::string provider = "quillmark", model = "quill-standard";
  if (auto m = cfg.merged.value("model", std::string()); !m.empty() && m.find('/') != std::string::npos) {
    // Splits at the first slash, so "a/b/c" gives provider "a" and model "b/c". A configured value
    // without a slash is ignored.
    provider = m.substr(0, m.find('/'));
    model = m.substr(m.find('/') + 1);
  }
  if (body.contains("model")) {
    const auto& m = body["model"];
    if (m.is_object()) {
      // An object may name just one half; the other keeps the value found so far.
      provider = m.value("providerID", provider);
      model = m.value("modelID", model);
    } else if (m.is_string()) {
      auto s = m.get<std::string>();
      if (auto pos = s.find('/'); pos != std::string::npos) {
        provider = s.substr(0, pos);
        model = s.substr(pos + 1);
      }
    }
  }
  return {{"providerID", provider}, {"modelID", model}};
}

// Validates the request, stores the user message, queues the job and suspends until the turn is
// over, so the caller gets the finished reply. All checks that reject a body come before the
// transaction, so a bad request leaves no message behind.
asio::awaitable<json> ScriptedAgent::submit(const std::string& session_id, json body, Kind kind) {
  auto session = app_.require_session(session_id);
  if (!body.is_object()) throw_bad_request("The request body must be an object");
  auto job = std::make_shared<Job>();
  job->kind = kind;
  job->session_id = session_id;
  job->body = body;
  job->done = std::make_shared<Signal>(app_.io);

  // The user message: the client's id when it sent one of the id form.
  std::string mid;
  // A client id is kept only if it has the message id form; otherwise a new one is made and the
  // client's value is dropped without an error.
  if (body.contains("messageID") && body["messageID"].is_string() && ids::valid(body["messageID"].get<std::string>(), "msg")) {
    mid = body["messageID"].get<std::string>();
    ids::observe(mid);
  } else {
    mid = ids::ascending("msg");
  }
  auto now = now_ms();
  json user{{"id", mid}, {"sessionID", session_id}, {"role", "user"}, {"time", {{"created", now}}},
            {"agent", body.value("agent", std::string("build"))}, {"model", model_ref(body, app_.config)}};
  // Optional fields are copied only when they have the expected type; a value of another type is
  // silently left out.
  if (body.contains("variant") && body["variant"].is_string()) user["variant"] = body["variant"];
  if (body.contains("system") && body["system"].is_string()) user["system"] = body["system"];
  if (body.contains("tools") && body["tools"].is_object()) user["tools"] = body["tools"];

  json parts = json::array();
  std::string text;
  // Gives a part its ids and appends it to the message. Session and message ids are overwritten,
  // whatever the client sent, so a part cannot end up under another message. It takes the part by
  // value, which leaves the request body unchanged.
  auto add_part = [&](json p) {
    std::string pid;
    if (p.contains("id") && p["id"].is_string() && ids::valid(p["id"].get<std::string>(), "prt")) {
      pid = p["id"].get<std::string>();
      ids::observe(pid);
    } else {
      pid = ids::ascending("prt");
    }
    p["id"] = pid;
    p["sessionID"] = session_id;
    p["messageID"] = mid;
    if (p.value("type", std::string()) == "text" && !p.value("synthetic", false)) {
      if (!text.empty()) text += "\n";
      text += p.value("text", std::string());
    }
    parts.push_back(std::move(p));
  };

  if (kind == Kind::Shell) {
    std::string cmd = body.value("command", std::string());
    if (trim(cmd).empty()) throw_bad_request("command is required");
    // The stored part is synthetic and so adds nothing to the job text; the command itself is
    // assigned to it below, since shell_script executes the job text as it stands.
    add_part({{"type", "text"}, {"text", "The following tool was executed by the user"}, {"synthetic", true}});
    text = cmd;
  } else if (kind == Kind::Command) {
    std::string name = body.value("command", std::string());
    json found;
    // The loop does not stop at a match, so with duplicate names the last one wins. A null result
    // afterwards means that no command has this name.
    for (auto& c : catalog::commands())
      if (c["name"] == name) found = c;
    if (found.is_null()) throw_not_found("Command not found: " + name);
    std::string tpl = found.value("template", std::string());
    std::string args = body.value("arguments", std::string());
    // Replaces the first placeholder only; 10 is the length of "$ARGUMENTS". A template without a
    // placeholder ignores the arguments.
    if (auto pos = tpl.find("$ARGUMENTS"); pos != std::string::npos) tpl.replace(pos, 10, args);
    add_part({{"type", "text"}, {"text", trim(tpl)}});
    if (body.contains("parts") && body["parts"].is_array())
      for (auto& p : body["parts"])
        if (p.is_object()) add_part(p);
  } else if (kind == Kind::Summarize) {
    // This part carries no text, so the job text stays empty and the session keeps its default
    // title.
    add_part({{"type", "compaction"}, {"auto", body.value("auto", false)}});
  } else {
    if (!body.contains("parts") || !body["parts"].is_array()) throw_bad_request("parts must be a list");
    for (auto& p : body["parts"]) {
      if (!p.is_object() || !p.contains("type")) throw_bad_request("every part needs a type");
      add_part(p);
    }
  }
  job->user = user;
  job->user_parts = parts;
  job->text = text;

  // Announce the user message at once: this is the first event of the turn.
  {
    // Message and parts are committed together, before the job is queued, so the turn starts from
    // a user message that is already stored.
    Store::Tx tx(*app_.store);
    app_.drop_reverted(session);
    app_.save_message(user);
    for (auto& p : parts) app_.save_part(p);
    // A prompt that wants no reply is stored and returned right here: no job is queued, no status
    // changes and no assistant message is made.
    if (kind == Kind::Prompt && body.value("noReply", false)) {
      session["time"]["updated"] = now;
      app_.save_session(session);
      tx.commit();
      co_return json{{"info", user}, {"parts", parts}};
    }
    tx.commit();
  }

  auto& run = runs_[session_id];
  // The Run is created on the first prompt and reused afterwards, so an "always" permission given
  // in one turn still holds in later ones.
  if (!run) run = std::make_shared<Run>(app_.io);
  run->queue.push_back(job);
  if (!run->running) {
    // Set here rather than inside the coroutine, so that a second prompt arriving before the loop
    // has started joins the queue instead of starting a second loop.
    run->running = true;
    asio::co_spawn(app_.io, run_loop(session_id, run), asio::detached);
  }
  // The job is shared with the loop, which fills in the result and then fires the signal.
  co_await job->done->wait();
  co_return job->result;
}

// Works through one session's queue, one turn at a time. The arguments are taken by value because
// the coroutine is detached and must keep its Run alive by itself.
asio::awaitable<void> ScriptedAgent::run_loop(std::string session_id, std::shared_ptr<Run> run) {
  // The queue is looked at again after each turn, so prompts that arrive meanwhile are handled by
  // this same loop.
  while (!run->queue.empty()) {
    auto job = run->queue.front();
    run->queue.pop_front();
    // An abort applies to the turn it interrupted. Clearing the flag here lets a prompt sent after
    // the abort run normally.
    run->aborted = false;
    try {
      job->result = co_await run_job(*run, *job);
    } catch (const std::exception& e) {
      // An unexpected exception still produces a result, so the waiting request is resumed instead
      // of hanging and the following jobs get their turn.
      job->result = {{"info", job->user}, {"parts", job->user_parts}, {"error", e.what()}};
    }
    job->done->fire();
  }
  // No co_await lies between finding the queue empty and clearing the flag, so on the same thread
  // no job can slip into the queue unnoticed.
  run->running = false;
  run->aborted = false;
  (void)session_id;
}

// ---------------------------------------------------------------------------
// One turn

asio::awaitable<json> ScriptedAgent::run_job(Run& run, Job& job) {
  // The session can be deleted while its job waits in the queue. The user message is then returned
  // without a reply and no status is announced.
  auto session_opt = app_.store->get_session(job.session_id);
  if (!session_opt) co_return json{{"info", job.user}, {"parts", job.user_parts}};
  Turn t{run, job};
  t.session = *session_opt;
  t.sid = job.session_id;
  t.dir = t.session.value("directory", app_.paths.cwd.string());
  t.chunk_ms = app_.faults.chunk_ms;
  // The word "slow" fixes the interval at 250 ms whatever is configured, for this turn and for a
  // sub-agent it starts.
  if (has_word(job.text, "slow")) t.chunk_ms = 250;

  set_status(t.sid, {{"type", "busy"}});

  // A session still under its default title takes the first words of its first prompt.
  std::string title = t.session.value("title", std::string());
  if ((starts_with(title, "New session - ") || starts_with(title, "Child session - ")) && !trim(job.text).empty() &&
      job.kind != Kind::Shell) {
    // The title is the first line of the prompt, limited to 60 bytes: a 75-byte line keeps 57
    // bytes plus "...". The cut can fall inside a UTF-8 character, so the text is sanitized after
    // it.
    std::string first = trim(job.text);
    if (auto nl = first.find('\n'); nl != std::string::npos) first.resize(nl);
    if (first.size() > 60) first = first.substr(0, 57) + "...";
    t.session["title"] = sanitize_utf8(first);
  }
  t.session["time"]["updated"] = now_ms();
  app_.save_session(t.session);

  auto model = job.user.value("model", json::object());
  // The assistant message is saved before the script runs, so parts streamed later belong to a
  // message clients already know. Tokens and cost start at zero and keep that value if the turn
  // fails early.
  t.asst = {{"id", ids::ascending("msg")},
            {"sessionID", t.sid},
            {"role", "assistant"},
            {"time", {{"created", now_ms()}}},
            {"parentID", job.user["id"]},
            {"modelID", model.value("modelID", std::string("quill-standard"))},
            {"providerID", model.value("providerID", std::string("quillmark"))},
            {"mode", job.user.value("agent", std::string("build"))},
            {"agent", job.user.value("agent", std::string("build"))},
            {"path", {{"cwd", t.dir}, {"root", app_.projects->worktree_of(t.dir)}}},
            {"cost", 0},
            {"tokens", {{"input", 0}, {"output", 0}, {"reasoning", 0}, {"cache", {{"read", 0}, {"write", 0}}}}}};
  if (job.kind == Kind::Summarize) {
    t.asst["summary"] = true;
    t.asst["mode"] = "compaction";
  }
  app_.save_message(t.asst);

  bool failed = false;
  json error;
  // Both expected ways to break off are turned into an error object here, so the closing steps
  // below run for finished, failed and aborted turns alike.
  try {
    if (job.kind == Kind::Shell)
      co_await shell_script(t);
    else if (job.kind == Kind::Summarize)
      co_await summary_script(t);
    else
      co_await script(t);
  } catch (const Aborted&) {
    failed = true;
    error = {{"name", "MessageAbortedError"}, {"data", {{"message", "The operation was aborted."}}}};
  } catch (const ScriptedFailure& f) {
    failed = true;
    error = {{"name", "APIError"},
             {"data", {{"message", f.message}, {"statusCode", 500}, {"isRetryable", false}}}};
  }
  auto now = now_ms();
  if (failed) {
    // Unfinished tool calls end in error; growing texts stop where they are.
    for (auto& p : t.parts) {
      // A tool part must not stay pending or running after its turn, or clients would show it as
      // active forever. Input and metadata are kept; a call without a start time gets the current
      // one.
      if (p["type"] == "tool") {
        auto st = p["state"].value("status", std::string());
        if (st == "pending" || st == "running") {
          json state{{"status", "error"},
                     {"input", p["state"].value("input", json::object())},
                     {"error", error["name"] == "MessageAbortedError" ? "Tool execution aborted" : "Tool execution failed"},
                     {"metadata", p["state"].value("metadata", json::object())},
                     {"time", {{"start", p["state"].value("/time/start"_json_pointer, now)}, {"end", now}}}};
          p["state"] = state;
          app_.save_part(p);
        }
      } else if ((p["type"] == "text" || p["type"] == "reasoning") && p.contains("time") && !p["time"].contains("end")) {
        // stream_text sets the end time as its last step, so a missing end identifies a text that
        // was interrupted. What has been streamed so far is kept.
        p["time"]["end"] = now;
        app_.save_part(p);
      }
    }
    t.asst["error"] = error;
  } else if (job.kind != Kind::Shell) {
    // Copies tokens and cost from the assistant message, which works because the script has filled
    // them in by now. Shell turns are left out.
    auto& fin = t.new_part("step-finish");
    fin["reason"] = "stop";
    fin["cost"] = t.asst["cost"];
    fin["tokens"] = t.asst["tokens"];
    app_.save_part(fin);
  }
  if (!failed) t.asst["finish"] = "stop";
  t.asst["time"]["completed"] = now_ms();
  app_.save_message(t.asst);
  // An abort is the user's own act and is recorded on the message alone; other failures are also
  // published as a session error.
  if (failed && error["name"] != "MessageAbortedError")
    app_.publish(t.dir, "session.error", {{"sessionID", t.sid}, {"error", error}});

  // The turn's file changes on the user message; the session's on the session.
  if (job.kind != Kind::Shell && job.kind != Kind::Summarize) {
    // Each entry compares the file before the turn's first change with its content after the last
    // one, so several edits of one file give one diff. This also runs after a failure, since files
    // may have changed before it.
    json diffs = json::array();
    for (auto& [file, ba] : t.turn_files) {
      // No earlier bytes means that the file did not exist before the turn, which is what makes
      // its status "added". A deletion is tested first and takes precedence.
      auto earlier = origin_bytes(ba.first);
      bool gone = t.deleted_files.count(file) > 0;
      json before = earlier ? diff_side(*earlier, file) : json("");
      json after = gone ? json("") : diff_side(ba.second, file);
      // diff_side gives an object instead of a string for content that is not shown as text. Line
      // counts make no sense there and are reported as 0 and 0.
      bool binary = before.is_object() || after.is_object();
      auto [add, del] = binary ? std::pair<long long, long long>{0, 0}
                               : line_changes(earlier.value_or(std::string()), gone ? std::string() : ba.second);
      diffs.push_back({{"file", file}, {"before", before}, {"after", after}, {"additions", add},
                       {"deletions", del}, {"status", gone ? "deleted" : earlier ? "modified" : "added"}});
    }
    job.user["summary"] = {{"diffs", diffs}};
    app_.save_message(job.user);
  }
  auto diff = app_.session_diff(t.sid);
  app_.publish(t.dir, "session.diff", {{"sessionID", t.sid}, {"diff", diff}});
  long long adds = 0, dels = 0;
  for (auto& d : diff) {
    adds += d.value("additions", 0LL);
    dels += d.value("deletions", 0LL);
  }
  // The session is read again because it may have been changed during the turn, and saving the
  // copy from the start would undo that. If it has been deleted meanwhile, nothing is saved and it
  // does not reappear.
  if (auto fresh = app_.store->get_session(t.sid)) {
    t.session = *fresh;
    t.session["summary"] = {{"additions", adds}, {"deletions", dels}, {"files", diff.size()}};
    t.session["time"]["updated"] = now_ms();
    app_.save_session(t.session);
  }
  // Idle comes after everything is stored and the diff is published, so a client that reloads on
  // this event finds the completed turn.
  set_status(t.sid, {{"type", "idle"}});
  app_.publish(t.dir, "session.idle", {{"sessionID", t.sid}});
  co_return json{{"info", t.asst}, {"parts", t.parts}};
}

asio::awaitable<void> ScriptedAgent::stream_text(Turn& t, json& part_ref, const std::string& text, std::size_t chunk,
                                                 long long delay_ms) {
  // `part_ref` lives in t.parts, which may grow: keep its index.
  std::size_t idx = static_cast<std::size_t>(&part_ref - &t.parts[0]);
  t.parts[idx]["text"] = "";
  t.parts[idx]["time"] = {{"start", now_ms()}};
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Takes up to one chunk and then grows it while the next byte is a continuation byte
    // (10xxxxxx). With a chunk of 8 and a two-byte "é" at offsets 7 and 8, the piece becomes 9
    // bytes, so each delta is valid UTF-8 if the text is.
    std::size_t n = std::min(chunk, text.size() - pos);
    // Do not cut a UTF-8 sequence.
    while (pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
    std::string delta = text.substr(pos, n);
    pos += n;
    t.parts[idx]["text"] = t.parts[idx]["text"].get<std::string>() + delta;
    // The stored part holds the full text so far, while the delta lets listeners append just the
    // new piece.
    app_.save_part(t.parts[idx], delta);
    // An abort throws from here and leaves the part without an end time; run_job closes it.
    co_await sleep(t.run, delay_ms);
  }
  t.parts[idx]["time"]["end"] = now_ms();
  app_.save_part(t.parts[idx]);
}

static json tool_state_running(const json& input, const std::string& title, long long start) {
  return {{"status", "running"}, {"input", input}, {"title", title}, {"metadata", json::object()},
          {"time", {{"start", start}}}};
}

// Replaces the whole state of a tool part, keeping just its input and start time. Running metadata
// is discarded, so callers pass again whatever must survive. The part is changed in memory only;
// the caller has to save it.
void complete_tool(json& p, const std::string& output, const std::string& title, const json& metadata) {
  auto start = p["state"].value("/time/start"_json_pointer, now_ms());
  p["state"] = {{"status", "completed"}, {"input", p["state"]["input"]}, {"output", output}, {"title", title},
                {"metadata", metadata}, {"time", {{"start", start}, {"end", now_ms()}}}};
}

// Like complete_tool, but the new state carries an error and has neither output nor title. Saving
// is again up to the caller.
void fail_tool(json& p, const std::string& error, const json& metadata) {
  auto start = p["state"].value("/time/start"_json_pointer, now_ms());
  p["state"] = {{"status", "error"}, {"input", p["state"]["input"]}, {"error", error}, {"metadata", metadata},
                {"time", {{"start", start}, {"end", now_ms()}}}};
}

// Works on the path text alone, without touching the disk. The folder itself yields "" instead of
// ".".
static std::string rel_to(const std::string& dir, const fs::path& p) {
  auto r = p.lexically_relative(dir).generic_string();
  return r == "." ? "" : r;
}

// Prefers well-known names in the listed order, then falls back to the alphabetically first
// visible regular file. Returns an empty string if there is none.
static std::string pick_file(const std::string& dir) {
  std::error_code ec;
  for (const char* name : {"README.md", "README", "readme.md", "package.json", "CMakeLists.txt", "Cargo.toml"}) {
    if (fs::is_regular_file(fs::path(dir) / name, ec)) return (fs::path(dir) / name).string();
  }
  std::vector<std::string> files;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (it->is_regular_file(ec)) files.push_back(it->path().string());
    // Bounds the work in huge folders: collecting stops at 201 files. Directory order is
    // unspecified, so beyond that the choice depends on which files were met first.
    if (files.size() > 200) break;
  }
  std::sort(files.begin(), files.end());
  return files.empty() ? std::string() : files.front();
}

// Adds a tool part and reports it twice, as pending and then as running, so clients see the normal
// life of a call. It returns an index because a reference could dangle once t.parts grows; the
// caller must later complete or fail the part and save it.
std::size_t start_tool(App& app, ScriptedAgent::Turn& t, const std::string& tool, const json& input,
                       const std::string& title) {
  auto& p = t.new_part("tool");
  p["callID"] = "call_" + ids::random_base62(24);
  p["tool"] = tool;
  p["state"] = {{"status", "pending"}, {"input", json::object()}, {"raw", ""}};
  std::size_t idx = t.parts.size() - 1;
  app.save_part(t.parts[idx]);
  t.parts[idx]["state"] = tool_state_running(input, title, now_ms());
  app.save_part(t.parts[idx]);
  return idx;
}

// Shows a file as a read call and returns a sentence for the final answer, or an empty string if
// there is no file or it cannot be read.
asio::awaitable<std::string> ScriptedAgent::read_tool(Turn& t) {
  std::string file = pick_file(t.dir);
  if (file.empty()) co_return std::string();
  std::string rel = rel_to(t.dir, file);
  auto idx = start_tool(app_, t, "read", {{"filePath", file}}, rel);
  co_await sleep(t.run, t.chunk_ms * 2);
  auto content = read_file(file, 256 * 1024);
  if (!content) {
    fail_tool(t.parts[idx], "Error: cannot read " + file);
    app_.save_part(t.parts[idx]);
    co_return std::string();
  }
  std::string text = looks_binary(*content) ? std::string("(binary file)") : sanitize_utf8(*content);
  std::string out = "<file>\n";
  std::string preview;
  int line_no = 0;
  std::size_t pos = 0;
  // Output stops after 200 lines and the preview after 20. A file that ends in a newline leaves
  // pos at the end, so no extra empty line is numbered.
  while (pos < text.size() && line_no < 200) {
    auto nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    ++line_no;
    char num[16];
    std::snprintf(num, sizeof num, "%05d| ", line_no);
    out += num + line + "\n";
    if (line_no <= 20) preview += line + "\n";
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  out += "</file>";
  complete_tool(t.parts[idx], out, rel, {{"preview", preview}, {"loaded", json::array()}});
  app_.save_part(t.parts[idx]);
  // Counts newlines in all the text that was read, not just in the 200 lines shown.
  long long lines = static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
  co_return "`" + rel + "` has " + std::to_string(lines) + " lines";
}

asio::awaitable<std::string> ScriptedAgent::list_tool(Turn& t) {
  auto idx = start_tool(app_, t, "list", {{"path", t.dir}}, "");
  co_await sleep(t.run, t.chunk_ms * 2);
  std::vector<std::string> entries;
  std::error_code ec;
  for (auto it = fs::directory_iterator(t.dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto name = it->path().filename().string();
    // Only the repository folder is left out; other hidden entries are listed.
    if (name == ".git") continue;
    entries.push_back(name + (it->is_directory(ec) ? "/" : ""));
    if (entries.size() >= 500) break;
  }
  std::sort(entries.begin(), entries.end());
  std::string out = t.dir + "/\n";
  for (std::size_t i = 0; i < entries.size() && i < 100; ++i) out += "  " + entries[i] + "\n";
  // The count covers what was collected, up to 500, while the output shows at most 100. With 230
  // entries the count is 230, 100 are printed and truncated is true.
  complete_tool(t.parts[idx], out, "", {{"count", entries.size()}, {"truncated", entries.size() > 100}});
  app_.save_part(t.parts[idx]);
  co_return "the folder holds " + std::to_string(entries.size()) + " entries";
}

// Runs a command through the shell in the project folder. Any exit code other than -1 gives a
// completed call, even a failing command, with the code in the metadata; an abort throws instead
// of returning.
asio::awaitable<std::string> ScriptedAgent::bash_tool(Turn& t, const std::string& command,
                                                      const std::string& description) {
  json input{{"command", command}};
  if (!description.empty()) input["description"] = description;
  auto idx = start_tool(app_, t, "bash", input, description.empty() ? command : description);
  ProcOptions o;
  o.cwd = t.dir;
  o.merge_stderr = true;
  o.timeout_ms = 120000;
  o.max_output = 512 * 1024;
  Run* run = &t.run;
  int started_pid = 0;
  // Registers the pid as soon as the process exists, so that abort can kill it while this
  // coroutine is suspended. The captured reference points into the coroutine frame, which outlives
  // the awaited call.
  o.on_start = [run, &started_pid](int pid) {
    started_pid = pid;
    run->pids.insert(pid);
  };
  const char* shell = "/bin/sh";
  std::vector<std::string> argv_1{shell, "-c", command};

  auto r = co_await run_process(std::move(argv_1), o);
  // Removed once the process is over, because the system may reuse the pid and a later abort would
  // signal a stranger. If nothing was started the value is 0 and the erase has no effect.
  t.run.pids.erase(started_pid);
  // A killed command returns from run_process like any other, so the abort has to be detected
  // here. The part is left running and run_job marks it as aborted.
  if (t.run.aborted) throw Aborted{};
  std::string out = sanitize_utf8(r.output);
  if (r.exit_code == -1) {
    fail_tool(t.parts[idx], "Error: cannot start the shell");
    app_.save_part(t.parts[idx]);
    co_return std::string();
  }
  if (r.timed_out) out += "\n(command timed out)";
  json meta{{"output", out}, {"exit", r.exit_code}};
  if (!description.empty()) meta["description"] = description;
  complete_tool(t.parts[idx], out, description.empty() ? command : description, meta);
  app_.save_part(t.parts[idx]);
  long long lines = static_cast<long long>(std::count(out.begin(), out.end(), '\n'));
  co_return "`" + command + "` printed " + std::to_string(lines) + " lines (exit " + std::to_string(r.exit_code) + ")";
}

// Appends one dated line to a notes file, asking the user first when told to. The new content and
// the diff are computed before the request, so the user can see the exact change while deciding.
asio::awaitable<void> ScriptedAgent::edit_file(Turn& t, bool ask_permission) {
  const std::string rel = "larkspan-notes.md";
  fs::path file = fs::path(t.dir) / rel;
  auto before_opt = read_file(file, 4 * 1024 * 1024);
  std::string before = before_opt ? *before_opt : std::string();
  std::string line = trim(t.job.text);
  if (auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
  if (line.size() > 80) line = line.substr(0, 77) + "...";
  std::time_t tt = static_cast<std::time_t>(now_ms() / 1000);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::string added;
  // An empty or missing file gets the heading first. A file whose last line lacks a newline gets
  // one, so "abc" is followed by "\n- ..." and the new item starts on its own line.
  if (before.empty()) added = "# Notes from the larkspan-cli stand-in\n\n";
  else if (before.back() != '\n') added = "\n";
  added += std::string("- ") + stamp + " UTC: " + (line.empty() ? "(empty prompt)" : line) + "\n";
  std::string after = before + added;
  auto [adds, dels] = line_changes(before, after);
  json filediff{{"file", rel}, {"path", file.string()}, {"before", before}, {"after", after},
                {"additions", adds}, {"deletions", dels}};
  json input{{"filePath", file.string()}, {"oldString", ""}, {"newString", added}};
  auto idx = start_tool(app_, t, "edit", input, rel);

  bool allowed = true;
  // An earlier "always" skips the request. The flag lives on the Run, so it also covers later
  // turns of the session and a sub-agent, which shares its parent's Run.
  if (ask_permission && !t.run.always_allow_edit) {
    std::string pid = ids::ascending("per");
    json request{{"id", pid},
                 {"sessionID", t.sid},
                 {"permission", "edit"},
                 {"patterns", json::array({rel})},
                 {"always", json::array({"*"})},
                 {"metadata", {{"filepath", file.string()}, {"filediff", filediff}}},
                 {"tool", {{"messageID", t.asst["id"]}, {"callID", t.parts[idx]["callID"]}}}};
    // This reference is used only up to the wait. Afterwards the entry is looked up by id again,
    // since the map can change while the turn is suspended.
    auto& pending = permissions_[pid];
    pending.request = request;
    pending.directory = t.dir;
    pending.run = run_of(t.run);
    // Published after the entry is complete, so a client that replies at once finds the request.
    app_.publish(t.dir, "permission.asked", request);
    std::function<bool()> answered = [this, pid] { return permissions_[pid].answered; };
    co_await wait_for(t.run, std::move(answered));
    // Copied out before the entry is erased.
    std::string reply = permissions_[pid].reply;
    permissions_.erase(pid);
    if (reply == "always") t.run.always_allow_edit = true;
    allowed = reply != "reject";
  } else {
    co_await sleep(t.run, t.chunk_ms * 2);
  }
  if (!allowed) {
    fail_tool(t.parts[idx], "Error: The user rejected permission to use this specific tool call.");
    app_.save_part(t.parts[idx]);
    t.answer_notes += "- You declined the edit, so I left `" + rel + "` alone.\n";
    co_return;
  }
  // Recorded before the file is overwritten, with null standing for a file that did not exist.
  // session_diff needs this to compare against the time before the session touched it.
  app_.store->put_file_origin(t.sid, rel, before_opt ? json(before) : json());
  if (!write_file(file, after)) {
    fail_tool(t.parts[idx], "Error: cannot write " + file.string());
    app_.save_part(t.parts[idx]);
    co_return;
  }
  // The first content is kept from the turn's first change and only the second is replaced. Three
  // edits in one turn therefore produce one diff from the original to the last state.
  if (!t.turn_files.count(rel)) t.turn_files[rel].first = before_opt ? json(before) : json();
  t.turn_files[rel].second = after;
  // The watcher reports the write itself; only an unwatched project hears it from here.
  if (!app_.file_watch->watching(t.dir))
    app_.publish(t.dir, "file.watcher.updated", {{"file", file.string()}, {"event", before_opt ? "change" : "add"}});
  complete_tool(t.parts[idx], "Edit applied successfully.", rel, {{"filediff", filediff}, {"diagnostics", json::object()}});
  app_.save_part(t.parts[idx]);
  t.answer_notes += "- I added a line to `" + rel + "`, so the review shows a real change.\n";
}

// `bigedit N`: edits N lines of a generated 20,000-line file, created in the project first when
// missing, so the review and the edit tool show a large change whose before and after both exist.
asio::awaitable<void> ScriptedAgent::big_edit(Turn& t, long long changes) {
  const std::string rel = "larkspan-big.ts";
  fs::path file = fs::path(t.dir) / rel;
  auto existing = read_file(file, 16 * 1024 * 1024);
  // A missing file is generated in memory and used as the earlier state, so the change counts as
  // modified rather than added, even on the first run.
  std::string before = existing ? *existing : big_edit_file();
  std::string after = big_edit_change(before, changes);
  auto [adds, dels] = line_changes(before, after);
  json filediff{{"file", rel}, {"path", file.string()}, {"before", before}, {"after", after},
                {"additions", adds}, {"deletions", dels}};
  // The strings stay empty to keep the tool input small; both full texts travel in filediff.
  json input{{"filePath", file.string()}, {"oldString", ""}, {"newString", ""}};
  auto idx = start_tool(app_, t, "edit", input, rel);
  co_await sleep(t.run, t.chunk_ms * 2);
  // The unedited file goes to disk first when it is new, and a failure here ends the tool before
  // any origin is recorded.
  if (!existing && !write_file(file, before)) {
    fail_tool(t.parts[idx], "Error: cannot write " + file.string());
    app_.save_part(t.parts[idx]);
    co_return;
  }
  app_.store->put_file_origin(t.sid, rel, json(before));
  if (!write_file(file, after)) {
    fail_tool(t.parts[idx], "Error: cannot write " + file.string());
    app_.save_part(t.parts[idx]);
    co_return;
  }
  if (!t.turn_files.count(rel)) t.turn_files[rel].first = json(before);
  t.turn_files[rel].second = after;
  if (!app_.file_watch->watching(t.dir))
    app_.publish(t.dir, "file.watcher.updated", {{"file", file.string()}, {"event", existing ? "change" : "add"}});
  complete_tool(t.parts[idx], "Edit applied successfully.", rel, {{"filediff", filediff}, {"diagnostics", json::object()}});
  app_.save_part(t.parts[idx]);
  t.answer_notes += "- I edited " + std::to_string(dels) + " lines of `" + rel + "`, a file of " +
                    std::to_string(kBigEditFileLines) + " lines.\n";
}

// `changes N`: writes an earlier state of N files in nested folders, records it as the session's
// origin, then adds, modifies and deletes them (plan_changes), so the review has N real changes.
asio::awaitable<void> ScriptedAgent::change_files(Turn& t, long long count) {
  auto plan = plan_changes(count);
  co_await sleep(t.run, t.chunk_ms * 2);
  std::size_t failed = 0;
  for (auto& change : plan) {
    fs::path file = fs::path(t.dir) / change.rel;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // A planned file with earlier content is written in that state first; one without it has a
    // null origin and will count as added.
    if (change.before) {
      if (!write_file(file, *change.before)) {
        ++failed;
        continue;
      }
      app_.store->put_file_origin(t.sid, change.rel, diff_side(*change.before, change.rel));
    } else {
      app_.store->put_file_origin(t.sid, change.rel, json());
    }
    // The removal is judged by its outcome: the comma expression deletes and then yields whether
    // the path is gone, so a file that was already missing counts as success.
    bool ok = change.after ? write_file(file, *change.after) : (fs::remove(file, ec), !fs::exists(file, ec));
    if (!ok) {
      ++failed;
      continue;
    }
    if (!t.turn_files.count(change.rel))
      t.turn_files[change.rel].first = change.before ? diff_side(*change.before, change.rel) : json();
    t.turn_files[change.rel].second = change.after.value_or(std::string());
    // A deleted file is noted separately because its stored content is "", the same as for a file
    // that was merely emptied. A later write in the same turn has to withdraw the mark.
    if (!change.after) t.deleted_files.insert(change.rel);
    else t.deleted_files.erase(change.rel);
  }
  // Each planned file adds at most one failure, so the subtraction gives the number that really
  // changed.
  t.answer_notes += "- I changed " + std::to_string(plan.size() - failed) + " files under `" + kChangesRoot + "/`.\n";
  if (failed) t.answer_notes += "- " + std::to_string(failed) + " files could not be written.\n";
}

// Asks a fixed question and suspends the turn until it is answered, dismissed or aborted. It
// follows the same pattern as the permission request: store the entry, publish it, wait, then copy
// and erase.
asio::awaitable<void> ScriptedAgent::ask_question(Turn& t) {
  json questions = json::array({{{"header", "Approach"},
                                 {"question", "How thorough should the stand-in be?"},
                                 {"options", json::array({{{"label", "Quick"}, {"description", "A short answer"}},
                                                          {{"label", "Thorough"}, {"description", "Look at everything"}}})},
                                 {"multiple", false}}});
  auto idx = start_tool(app_, t, "question", {{"questions", questions}}, "Asking 1 question");
  std::string qid = ids::ascending("que");
  json request{{"id", qid}, {"sessionID", t.sid}, {"questions", questions},
               {"tool", {{"messageID", t.asst["id"]}, {"callID", t.parts[idx]["callID"]}}}};
  auto& pending = questions_[qid];
  pending.request = request;
  pending.directory = t.dir;
  pending.run = run_of(t.run);
  app_.publish(t.dir, "question.asked", request);
  std::function<bool()> answered = [this, qid] { return questions_[qid].answered; };
  co_await wait_for(t.run, std::move(answered));
  auto q = questions_[qid];
  questions_.erase(qid);
  if (q.rejected) {
    fail_tool(t.parts[idx], "Error: The user dismissed this question");
    app_.save_part(t.parts[idx]);
    t.answer_notes += "- You dismissed my question.\n";
    co_return;
  }
  std::string answer;
  // Answers hold one list per question and just one was asked, so the first list is used. Several
  // labels are joined, for example "Quick, Thorough"; entries that are not strings are skipped.
  if (q.answers.is_array() && !q.answers.empty() && q.answers[0].is_array())
    for (auto& a : q.answers[0])
      if (a.is_string()) answer += (answer.empty() ? "" : ", ") + a.get<std::string>();
  complete_tool(t.parts[idx], "User has answered your questions: \"How thorough should the stand-in be?\"=\"" + answer + "\"",
                "Asked 1 question", {{"answers", q.answers}});
  app_.save_part(t.parts[idx]);
  t.answer_notes += "- You chose: " + (answer.empty() ? std::string("(no answer)") : answer) + ".\n";
}

asio::awaitable<void> ScriptedAgent::todos(Turn& t) {
  json todos = json::array({{{"id", "1"}, {"content", "Look around the project"}, {"status", "completed"}, {"priority", "high"}},
                            {{"id", "2"}, {"content", "Write a note"}, {"status", "in_progress"}, {"priority", "medium"}},
                            {{"id", "3"}, {"content", "Report back"}, {"status", "pending"}, {"priority", "low"}}});
  auto idx = start_tool(app_, t, "todowrite", {{"todos", todos}}, "3 todos");
  // Stored before the event, so a client that fetches the list on hearing it gets the new one.
  app_.store->put_todos(t.sid, todos);
  app_.publish(t.dir, "todo.updated", {{"sessionID", t.sid}, {"todos", todos}});
  co_await sleep(t.run, t.chunk_ms * 2);
  complete_tool(t.parts[idx], todos.dump(2), "3 todos", {{"todos", todos}});
  app_.save_part(t.parts[idx]);
}

// Runs a whole turn in a new child session inside the parent's coroutine. The child bypasses
// submit and run_loop, so its messages, status and idle event are produced here. It shares the
// parent's Run, which means that aborting the parent stops the child and withdraws its requests.
asio::awaitable<void> ScriptedAgent::subagent(Turn& t, bool child_asks_permission) {
  json input{{"description", "Explore the project"},
             {"prompt", "Look around the project folder and report what is there."},
             {"subagent_type", "explore"}};
  auto idx = start_tool(app_, t, "task", input, "Explore the project");
  auto child = app_.create_session(t.dir, {{"parentID", t.sid}, {"title", "Explore the project (@explore subagent)"}});
  std::string cid = child["id"];
  // The child's id is published while the call is still running, so clients can follow the
  // sub-agent live.
  t.parts[idx]["state"]["metadata"] = {{"sessionId", cid}};
  app_.save_part(t.parts[idx]);

  // The sub-agent's own turn, in the child session.
  Job cjob;
  // This job is not queued and has no signal to fire; it just supplies the text for the child turn
  // and lives in this frame until that turn is over.
  cjob.session_id = cid;
  cjob.text = input["prompt"];
  json cuser{{"id", ids::ascending("msg")}, {"sessionID", cid}, {"role", "user"}, {"time", {{"created", now_ms()}}},
             {"agent", "explore"}, {"model", {{"providerID", t.asst["providerID"]}, {"modelID", t.asst["modelID"]}}}};
  json cpart{{"id", ids::ascending("prt")}, {"sessionID", cid}, {"messageID", cuser["id"]}, {"type", "text"},
             {"text", cjob.text}};
  app_.save_message(cuser);
  app_.save_part(cpart);
  cjob.user = cuser;
  Turn ct{t.run, cjob};
  ct.session = child;
  ct.sid = cid;
  ct.dir = t.dir;
  ct.chunk_ms = t.chunk_ms;
  set_status(cid, {{"type", "busy"}});
  ct.asst = {{"id", ids::ascending("msg")}, {"sessionID", cid}, {"role", "assistant"}, {"time", {{"created", now_ms()}}},
             {"parentID", cuser["id"]}, {"modelID", t.asst["modelID"]}, {"providerID", t.asst["providerID"]},
             {"mode", "explore"}, {"agent", "explore"}, {"path", t.asst["path"]}, {"cost", 0},
             {"tokens", {{"input", 400}, {"output", 60}, {"reasoning", 0}, {"cache", {{"read", 0}, {"write", 0}}}}}};
  app_.save_message(ct.asst);
  std::string found;
  try {
    auto r1 = co_await list_tool(ct);
    auto r2 = co_await read_tool(ct);
    if (child_asks_permission) co_await edit_file(ct, true);
    found = "Sub-agent report: " + r1 + (r2.empty() ? "" : "; " + r2) + ".";
    auto& text = ct.new_part("text");
    co_await stream_text(ct, text, found, 24, ct.chunk_ms);
  } catch (const Aborted&) {
    // The child must be closed before the exception moves on, since run_job finishes the parent's
    // session alone and the child would stay busy.
    ct.asst["error"] = {{"name", "MessageAbortedError"}, {"data", {{"message", "The operation was aborted."}}}};
    ct.asst["time"]["completed"] = now_ms();
    app_.save_message(ct.asst);
    set_status(cid, {{"type", "idle"}});
    app_.publish(t.dir, "session.idle", {{"sessionID", cid}});
    throw;
  }
  ct.asst["time"]["completed"] = now_ms();
  ct.asst["finish"] = "stop";
  app_.save_message(ct.asst);
  set_status(cid, {{"type", "idle"}});
  app_.publish(t.dir, "session.idle", {{"sessionID", cid}});

  json summary = json::array();
  for (auto& p : ct.parts)
    if (p["type"] == "tool")
      summary.push_back({{"id", p["id"]}, {"tool", p["tool"]}, {"state", {{"status", p["state"]["status"]}, {"title", p["state"].value("title", "")}}}});
  // The session id is given again because completing the call replaces the metadata set earlier.
  // The summary lists the child's tool calls with their final status.
  complete_tool(t.parts[idx], found, "Explore the project", {{"sessionId", cid}, {"summary", summary}});
  app_.save_part(t.parts[idx]);
  t.answer_notes += "- A sub-agent explored the project in its own session.\n";
}

// Builds exactly kib * 1024 bytes: paragraphs are added until the target is passed and the excess
// is cut off. The text is plain ASCII, so the cut cannot split a character.
static std::string long_text(long long kib) {
  std::string out = "Here is the long answer you asked for.\n\n";
  long long target = kib * 1024;
  int n = 0;
  while (static_cast<long long>(out.size()) < target) {
    ++n;
    out += "Paragraph " + std::to_string(n) +
           ": the stand-in streams this text to exercise long answers, scrolling and rendering. "
           "It repeats itself on purpose, with `inline code`, **bold** and _emphasis_.\n\n";
  }
  out.resize(static_cast<std::size_t>(target));
  return out;
}

// Every kind of Markdown the front end renders, and the raw HTML it must keep from running:
// a script, a remote image (which waits for a click) and a link to an in-app address.
static std::string markdown_showcase() {
  // A raw string literal, so quotes and backslashes are sent exactly as they appear here.
  return R"md(# Markdown showcase

This answer shows what the message view renders: **bold**, _emphasis_, ~~struck~~, `inline code` and a [link to the docs](https://example.com/docs "Docs").

## A list

- Headings and paragraphs
- Nested items
  - one
  - two
- [x] a finished task

## A table

| Language | Highlighted | Note |
|----------|:-----------:|------|
| TypeScript | yes | `ts` |
| Python | yes | `python` |
| Zorblang | no | shown as plain text |

## Code

```ts
// Adds two numbers.
export function add(a: number, b: number): number {
  return a + b
}
```

```python
def greet(name: str) -> str:
    return f"Hello, {name}!"
```

```zorblang
zorb <<< 42 >>> blip
```

## A quote

> Make it work, make it right, make it fast.
> In that order, and the second step is not optional.

## Maths

Inline: $x<y$ holds when $a^2 + b^2 = c^2$.

$$
\begin{pmatrix} a & b \\\\ c & d \end{pmatrix}
$$

## Raw HTML

<script>window.__larkspanMarkdownScriptRan = true</script>
<img src="https://images.example.com/diagram.png" alt="A remote diagram">
<a href="/">a link to the application's own start page</a>
)md";
}

/** The raw error text of an overloaded provider: JSON behind an "Error:" prefix. */
static const std::string kOverloadedError = R"(Error: {"error":{"type":"overloaded","message":"busy"}})";

// Turns words of the prompt into steps. The steps run in the order of the tests below, not in the
// order of the words, and most leave a note for the final answer. Anything that throws skips the
// rest, including the token counts.
asio::awaitable<void> ScriptedAgent::script(Turn& t) {
  const std::string& text = t.job.text;
  auto& start = t.new_part("step-start");
  app_.save_part(start);

  // "overloaded" retries and fails with the raw JSON error text a provider sends.
  const bool overloaded = has_word(text, "overloaded");
  const std::string retry_message =
      overloaded ? kOverloadedError : std::string("The provider is overloaded (scripted retry)");
  if (has_word(text, "retry") || overloaded) {
    // The announced time of the next attempt uses the same scaled delay as the sleep that follows,
    // so a countdown in the client ends when the status changes.
    set_status(t.sid, {{"type", "retry"}, {"attempt", 1}, {"message", retry_message},
                       {"next", now_ms() + scaled(1500)}});
    co_await sleep(t.run, scaled(1500));
    set_status(t.sid, {{"type", "retry"}, {"attempt", 2}, {"message", retry_message},
                       {"next", now_ms() + scaled(1000)}});
    co_await sleep(t.run, scaled(1000));
    // Without this the session would still show as retrying while the answer streams.
    set_status(t.sid, {{"type", "busy"}});
  }

  bool quick = has_word(text, "quick");
  bool markdown = has_word(text, "markdown");
  // "journey": the whole default turn (reasoning, tools, an edit) answered with the Markdown
  // showcase, so one turn shows everything a person meets in a conversation.
  const bool journey = has_word(text, "journey");
  auto long_kib = number_after_word(text, "long");
  const bool full_turn = journey || (!quick && !long_kib && !markdown);
  if (full_turn) {
    auto& reasoning = t.new_part("reasoning");
    // Quotes at most 120 bytes of the prompt. The cut may split a character, so the piece is
    // sanitized afterwards.
    std::string r = "**Planning the fix**\n\nThe user wrote: \"" + sanitize_utf8(trim(text).substr(0, 120)) +
                    "\". I will look at the project, run a command and write a short note.";
    co_await stream_text(t, reasoning, r, 32, t.chunk_ms);
  }

  std::vector<std::string> found;
  if (has_word(text, "subagent")) co_await subagent(t);
  // Tool renderers and agent requests (script_tools.cpp).
  if (has_word(text, "alltools")) co_await all_tools(t);
  if (has_word(text, "questions")) co_await ask_questions(t);
  if (has_word(text, "doomloop")) co_await doom_loop(t);
  if (has_word(text, "askboth")) co_await ask_both(t);
  if (has_word(text, "childpermission")) co_await subagent(t, true);
  if (auto count = number_after_word(text, "toolcalls")) co_await canned_tool_calls(t, *count);
  if (has_word(text, "question")) co_await ask_question(t);
  if (has_word(text, "todo") || has_word(text, "todos")) co_await todos(t);
  if (auto lines = number_after_word(text, "bigedit")) co_await big_edit(t, *lines);
  if (auto count = number_after_word(text, "changes")) co_await change_files(t, *count);
  if (full_turn) {
    // In a folder without a readable file this is empty and gets no bullet in the answer.
    if (auto r = co_await read_tool(t); !r.empty()) found.push_back(r);
    found.push_back(co_await list_tool(t));
    found.push_back(co_await bash_tool(t, "ls -1A | head -n 20", "Lists the project folder"));
    // A full turn edits the notes in any case; the word "permission" decides only whether it asks
    // first.
    co_await edit_file(t, has_word(text, "permission"));
  } else if (has_word(text, "permission")) {
    // "permission N": N edits, each asking first.
    long long asks = std::clamp<long long>(number_after_word(text, "permission").value_or(1), 1, 10);
    // The count is limited to 1 to 10, so "permission 50" makes ten edits. After an "always" reply
    // the remaining ones go through without asking.
    for (long long i = 0; i < asks; ++i) co_await edit_file(t, true);
  }

  if (has_word(text, "fail") || overloaded) {
    // Some text is streamed first, so the failure arrives in the middle of an answer and the
    // partial text stays visible.
    auto& partial = t.new_part("text");
    co_await stream_text(t, partial, "I started on this, but", 8, t.chunk_ms);
    throw ScriptedFailure{overloaded ? kOverloadedError
                                     : std::string("Scripted failure: the prompt asked the stand-in to fail")};
  }

  std::string answer;
  std::size_t chunk = 24;
  // "stream N": N KiB of answer in the usual small chunks, one per chunk interval (for measuring
  // a long stream of small updates).
  if (auto stream_kib = number_after_word(text, "stream")) {
    // Keeps the chunk of 24 bytes, so 1 KiB arrives in 43 pieces. This test comes first and wins
    // over "long" if both are present.
    answer = long_text(std::clamp<long long>(*stream_kib, 1, 1024));
  } else if (long_kib) {
    long long kib = std::clamp<long long>(*long_kib, 1, 10240);
    answer = long_text(kib);
    // Large answers use larger pieces so that the number of updates stays at 64 or below: 1 MiB is
    // sent as 64 pieces of 16384 bytes, 1 KiB as a single one.
    chunk = std::max<std::size_t>(1024, answer.size() / 64);
  } else if (markdown || journey) {
    answer = markdown_showcase();
  } else if (quick) {
    answer = "Done. This quick answer comes from the larkspan-cli stand-in.";
  } else {
    std::string name = fs::path(t.dir).filename().string();
    answer = "Here is what I found in **" + name + "**:\n\n";
    for (auto& f : found) answer += "- " + f + "\n";
    answer += t.answer_notes;
    answer += "\n> This answer comes from the larkspan-cli stand-in: a scripted agent, not a model.";
  }
  // The default answer has its notes already, so here they are added for quick turns alone.
  if (quick && !t.answer_notes.empty()) answer += "\n\n" + t.answer_notes;
  auto& part = t.new_part("text");
  co_await stream_text(t, part, answer, chunk, t.chunk_ms);

  // Estimates one token per four bytes, which suffices for plausible numbers. A 40-byte prompt
  // gives 40 / 4 + 1200 = 1210 input tokens, and a 100-byte answer gives 26 output tokens.
  long long out_tokens = static_cast<long long>(answer.size() / 4 + 1);
  long long in_tokens = static_cast<long long>(text.size() / 4 + 1200);
  long long reasoning_tokens = (quick || markdown) && !journey ? 0 : 40;
  t.asst["tokens"] = {{"input", in_tokens}, {"output", out_tokens}, {"reasoning", reasoning_tokens},
                      {"cache", {{"read", 512}, {"write", 0}}}};
  // Weighs input by 1 and output by 4 per million tokens: 1210 in and 26 out cost (1210 + 104) /
  // 1e6 = 0.001314.
  t.asst["cost"] = (static_cast<double>(in_tokens) * 1.0 + static_cast<double>(out_tokens) * 4.0) / 1e6;
}

// Passes no description, so the command itself becomes the title of the call. The turn has no text
// part.
asio::awaitable<void> ScriptedAgent::shell_script(Turn& t) {
  co_await bash_tool(t, t.job.text, "");
}

asio::awaitable<void> ScriptedAgent::summary_script(Turn& t) {
  // run_job has saved the compaction prompt and the new assistant message by this time, so both
  // are part of the counts.
  auto msgs = app_.store->session_messages(t.sid);
  long long users = 0;
  for (auto& m : msgs) users += m.value("role", std::string()) == "user";
  auto& part = t.new_part("text");
  std::string text = "Summary of this session: " + std::to_string(msgs.size()) + " messages, " +
                     std::to_string(users) + " prompts. The stand-in keeps everything; nothing was compacted.";
  co_await stream_text(t, part, text, 32, t.chunk_ms);
}

}  // namespace lk
