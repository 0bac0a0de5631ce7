// Health, configuration, paths, projects, providers, agents, commands,
// version control, tool servers, work trees, and the 501 table.
#include "app.hpp"
#include "catalog.hpp"
#include "git.hpp"
#include "ids.hpp"
#include "projects.hpp"
#include "standin_oauth.hpp"
#include "util.hpp"
#include "vcs_watch.hpp"
#include "worktree_guard.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;
using Aw = asio::awaitable<Response>;

// Answers the HTTP requests that concern the program or a project rather than one session: health,
// configuration, credentials, version control, tool servers and git work trees. Handlers are
// coroutines that take the App and the Request and produce a JSON Response; refusals leave them as
// exceptions. register_global_routes ties each handler to a method and path. They share the App:
// app.config holds the merged configuration, the store's "auth" record feeds the provider list,
// app.mcp_switched overrides configured tool server states, and app.hub or app.publish sends
// events. Handlers that touch repositories wait for git, so other requests can run meanwhile.
static Aw health(App& app, Request&) {
  // The steady clock keeps uptime independent of changes to the wall clock. The cast drops
  // fractions: with health_fail_seconds at 3, an uptime of 2.9 s counts as 2 and gives 503, while
  // 3.0 s passes. A setting of 0 never fails on time.
  auto up = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - app.started).count();
  if (app.faults.never_healthy || up < app.faults.health_fail_seconds)
    co_return Response::json({{"healthy", false}, {"version", kVersion}}, 503);
  co_return Response::json({{"healthy", true}, {"version", kVersion}});
}

static Aw global_config_get(App& app, Request&) { co_return Response::json(app.config.merged); }

static Aw global_config_update(App& app, Request& r) {
  auto patch = r.json();
  if (!patch.is_object()) throw_bad_request("The configuration must be an object");
  // The whole configuration object is replaced, so later reads see the new values. References into
  // the old config.merged, such as the pointer from mcp_entry, must not be kept across this
  // assignment.
  app.config = update_config_file(app.paths, patch);
  co_return Response::json(app.config.merged);
}

static Aw global_dispose(App& app, Request&) {
  // No directory is given because the event concerns the whole program; instance_dispose publishes
  // its counterpart for a single directory.
  app.hub.publish(std::nullopt, "global.disposed", json::object());
  co_return Response::json(true);
}

// Collects the provider ids that auth_set has stored as keys of the "auth" record, for
// provider_list to pass to the catalog. A missing record, or one that is not an object, gives an
// empty set.
static std::set<std::string> connected_extra(App& app) {
  std::set<std::string> out;
  if (auto kv = app.store->get_kv("auth"); kv && kv->is_object())
    for (auto it = kv->begin(); it != kv->end(); ++it) out.insert(it.key());
  return out;
}

static Aw auth_set(App& app, Request& r) {
  auto body = r.json();
  if (!body.is_object() || !body.contains("type")) throw_bad_request("The credentials need a type");
  // The record is read, changed and written back whole, so entries of other providers survive and
  // a second call for the same provider replaces its entry. There is no co_await between the read
  // and the write; adding one would let another request's change be overwritten.
  json all = app.store->get_kv("auth").value_or(json::object());
  // Kept for the provider list only; never printed.
  all[r.param("providerID")] = {{"type", body["type"]}, {"set", now_ms()}};
  app.store->put_kv("auth", all);
  co_return Response::json(true);
}

static Aw project_list(App& app, Request& r) {
  // The result is dropped: the call is made for its effect on the project registry, and has to
  // come before list() so that the requesting directory's project can be part of the answer.
  app.projects->for_directory(r.directory);
  co_return Response::json(app.projects->list());
}

static Aw project_current(App& app, Request& r) { co_return Response::json(app.projects->for_directory(r.directory)); }

static Aw project_update(App& app, Request& r) {
  auto body = r.json();
  if (!body.is_object()) throw_bad_request("The request body must be an object");
  co_return Response::json(app.projects->update(r.param("projectID"), body));
}

static Aw config_get(App& app, Request&) { co_return Response::json(app.config.merged); }

static Aw path_get(App& app, Request& r) {
  co_return Response::json({{"state", app.paths.state_dir.string()},
                            {"config", app.paths.config_dir.string()},
                            {"worktree", app.projects->worktree_of(r.directory)},
                            {"directory", r.directory},
                            {"home", app.paths.home.string()}});
}

static Aw vcs_get(App& app, Request& r) {
  auto b = co_await git::branch(r.directory);
  // A directory without a readable branch gets an empty object instead of an error, and no watch
  // is started for it.
  if (!b) co_return Response::json(json::object());
  // The watcher receives the same branch that the client is about to be told, so both start from
  // one value.
  app.vcs->watch(r.directory, *b);
  co_return Response::json({{"branch", *b}});
}

static Aw command_list(App&, Request&) { co_return Response::json(catalog::commands()); }
static Aw agent_list(App&, Request&) { co_return Response::json(catalog::agents()); }
static Aw lsp_status(App&, Request&) { co_return Response::json(json::array()); }
// Tool servers: the configuration's "mcp" section. An entry starts "connected" unless it says
// "enabled": false; one with an "error" text has failed and cannot be connected.
static const json* mcp_entry(App& app, const std::string& name) {
  // A configuration without this section reads as null here, which the is_object test below turns
  // away. Entries that are not objects count as not configured.
  auto& mcp = app.config.merged["mcp"];
  if (!mcp.is_object() || !mcp.contains(name) || !mcp[name].is_object()) return nullptr;
  // The pointer leads into app.config.merged. Use it before any co_await, since a configuration
  // update in between would leave it dangling.
  return &mcp[name];
}

// Decides a server's state by precedence: an error text beats a manual switch, and a manual switch
// beats the "enabled" setting. For example, an entry with "enabled": false reports "disabled" at
// first, "connected" after mcp_connect, and "disabled" again after mcp_disconnect.
static json mcp_state(App& app, const std::string& name, const json& entry) {
  if (entry.contains("error") && entry["error"].is_string()) return {{"status", "failed"}, {"error", entry["error"]}};
  if (auto it = app.mcp_switched.find(name); it != app.mcp_switched.end()) return {{"status", it->second}};
  // Just the JSON value false turns a server off; a missing key, null or the text "false" leaves
  // it enabled.
  bool enabled = !(entry.contains("enabled") && entry["enabled"] == false);
  return {{"status", enabled ? "connected" : "disabled"}};
}

static Aw mcp_status(App& app, Request&) {
  json out = json::object();
  auto& mcp = app.config.merged["mcp"];
  if (mcp.is_object())
    for (auto it = mcp.begin(); it != mcp.end(); ++it)
      if (it.value().is_object()) out[it.key()] = mcp_state(app, it.key(), it.value());
  co_return Response::json(out);
}

// Shared body of connect and disconnect. The status pointer is held in the coroutine frame, which
// works because both callers pass string literals; a pointer to a temporary string could be dead
// by the time the coroutine runs.
static Aw mcp_switch(App& app, Request& r, const char* status) {
  auto name = r.param("name");
  const json* entry = mcp_entry(app, name);
  if (!entry) throw_not_found("No tool server named " + name + " is configured");
  // Matches the first test in mcp_state: a server reported as "failed" is refused here with 502,
  // for disconnecting as well as for connecting.
  if (entry->contains("error") && (*entry)["error"].is_string())
    throw HttpError(502, "MCPFailed", "The tool server " + name + " failed: " + (*entry)["error"].get<std::string>());
  // The switch is remembered beside the configuration, which stays unchanged, and mcp_state
  // prefers it from now on.
  app.mcp_switched[name] = status;
  co_return Response::json(true);
}

static Aw mcp_connect(App& app, Request& r) { return mcp_switch(app, r, "connected"); }
static Aw mcp_disconnect(App& app, Request& r) { return mcp_switch(app, r, "disabled"); }

static Aw provider_list(App& app, Request&) {
  // The built-in catalog is built first, with the stored credential ids marking extra connected
  // providers; the providers from the configuration are then combined with that result.
  co_return Response::json(with_config_providers(catalog::providers(connected_extra(app)), app.config.merged));
}
static Aw provider_auth(App&, Request&) { co_return Response::json(catalog::provider_auth()); }

static Aw instance_dispose(App& app, Request& r) {
  app.publish(r.directory, "server.instance.disposed", {{"directory", r.directory}});
  co_return Response::json(true);
}

// Work trees: real `git worktree` checkouts under the state folder.
static Aw worktree_create(App& app, Request& r) {
  // Git is run from the project's root, since the request may name a folder below it.
  auto root = app.projects->worktree_of(r.directory);
  auto info = co_await git::repo_info(root);
  if (!info) throw_bad_request("The project is not a git repository");
  // Lower case keeps two names from differing by case alone, which would collide on file systems
  // that ignore case. A random "aB3xYz" becomes "ab3xyz", with the branch "larkspan/ab3xyz".
  std::string name = to_lower(ids::random_base62(6));
  std::string branch = "larkspan/" + name;
  auto project_id = app.projects->id_for_directory_cached(r.directory);
  fs::path dir = app.paths.state_dir / "worktree" / project_id / name;
  std::error_code ec;
  // Only the parent levels are made here, because git creates the last folder itself. With the
  // error code overload a failure does not throw; git then fails on the path and its message
  // reaches the client.
  fs::create_directories(dir.parent_path(), ec);
  std::vector<std::string> argv_1{"worktree", "add", "-b", branch, dir.string()};

  auto res = co_await git::run(root, std::move(argv_1), 60000);
  if (res.code != 0) {
    // A repository without commits cannot branch; report git's words.
    throw HttpError(400, "WorktreeError", "git worktree add failed: " + trim(res.out));
  }
  json out{{"name", name}, {"branch", branch}, {"directory", dir.string()}};
  // Announce readiness after the answer, as a real checkout would.
  asio::co_spawn(app.io, [&app, out, root]() -> asio::awaitable<void> {
    asio::steady_timer t(app.io);
    const bool fails = app.faults.worktree_fail_ms >= 0;
    // One setting chooses both failure and delay: -1 means no forced failure and a wait of 100 ms,
    // 0 fails without delay, and 500 fails after half a second.
    t.expires_after(std::chrono::milliseconds(fails ? app.faults.worktree_fail_ms : 100));
    // as_tuple returns the timer's error as a value instead of throwing it, so a cancelled wait
    // simply continues below.
    co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
    if (fails) {
      // The checkout exists, but the workspace never became usable.
      json failed = out;
      failed["message"] = "Workspace setup failed";
      // Events go out under the new work tree's directory, not the directory of the request that
      // created it.
      app.publish(out["directory"], "worktree.failed", failed);
      co_return;
    }
    // Reached when no failure was forced by time. A value other than "ready" or "failed" announces
    // neither outcome, yet the project update below is still published.
    const auto& outcome = app.faults.worktree_ready;
    if (outcome == "ready") app.publish(out["directory"], "worktree.ready", out);
    if (outcome == "failed") {
      json failed = out;
      failed["message"] = app.faults.fail_message;
      app.publish(out["directory"], "worktree.failed", failed);
    }
    app.hub.publish(std::nullopt, "project.updated", app.projects->for_directory(root));
  }, asio::detached);
  co_return Response::json(out);
}

static Aw worktree_remove(App& app, Request& r) {
  auto body = r.json();
  std::string dir = body.is_object() ? body.value("directory", std::string()) : std::string();
  if (dir.empty()) throw_bad_request("directory is required");
  auto root = app.projects->worktree_of(r.directory);
  // This check must stay ahead of the git call: the path comes from the request body, and --force
  // discards modified and untracked files in it.
  if (!co_await linked_worktree_of(root, dir))
    throw HttpError(403, "Forbidden", "Not a work tree of this project: " + dir);
  // Git removes the checkout and its registration but keeps the branch that was made for it.
  std::vector<std::string> argv_2{"worktree", "remove", "--force", dir};

  auto res = co_await git::run(root, std::move(argv_2), 60000);
  if (res.code != 0) throw HttpError(400, "WorktreeError", "git worktree remove failed: " + trim(res.out));
  // Published after git has succeeded, so a refused or failed removal announces no change.
  app.hub.publish(std::nullopt, "project.updated", app.projects->for_directory(root));
  co_return Response::json(true);
}

static Aw worktree_reset(App& app, Request& r) {
  auto body = r.json();
  std::string dir = body.is_object() ? body.value("directory", std::string()) : std::string();
  if (dir.empty()) throw_bad_request("directory is required");
  auto root = app.projects->worktree_of(r.directory);
  // `reset --hard` and `clean -fd` wipe a folder: only a linked work tree of this project.
  if (!co_await linked_worktree_of(root, dir))
    throw HttpError(403, "Forbidden", "Not a work tree of this project: " + dir);
  // The target is whatever branch the root checkout is on now, not a fixed name: with the root on
  // "dev", the work tree is reset to "dev".
  auto main_branch = co_await git::branch(root);
  if (!main_branch) throw HttpError(400, "WorktreeError", "cannot find the default branch");
  std::vector<std::string> argv_3{"reset", "--hard", *main_branch};

  // Runs in dir, not root; in root it would throw away uncommitted work in the main checkout. The
  // work tree stays on its own branch, which is moved to the target's commit.
  auto res = co_await git::run(dir, std::move(argv_3), 60000);
  if (res.code != 0) throw HttpError(400, "WorktreeError", "git reset failed: " + trim(res.out));
  // The reset leaves untracked files alone, so they are removed separately, folders included.
  // Without -x, ignored files such as build output remain.
  std::vector<std::string> argv_4{"clean", "-fd"};

  co_await git::run(dir, std::move(argv_4), 60000);
  co_return Response::json(true);
}

// Benchmark hook (LARKSPAN_STANDIN_BENCH=1 only): publishes synthetic events.
static Aw bench_emit(App& app, Request& r) {
  if (!app.faults.bench_hooks) throw_not_found("Not found");
  long long count = 1000, bytes = 64;
  // atoll yields 0 for text that is not a number, so "abc" or "-5" becomes a count of 1. For bytes
  // the range is 0 to 8388608 (8 MiB), and "abc" gives an empty pad.
  if (auto v = r.q("count")) count = std::max(1LL, std::atoll(v->c_str()));
  if (auto v = r.q("bytes")) bytes = std::clamp(std::atoll(v->c_str()), 0LL, 8LL << 20);
  std::string dir = r.directory;
  // Read before the task is spawned, so that the client can tell where the burst begins: with a
  // last id of 41 the answer says 42.
  auto first = app.hub.last_id() + 1;
  asio::co_spawn(app.io, [&app, count, bytes, dir]() -> asio::awaitable<void> {
    std::string pad(static_cast<std::size_t>(bytes), 'x');
    for (long long i = 0; i < count; ++i) {
      app.hub.publish(dir, "standin.bench", {{"seq", i}, {"of", count}, {"pad", pad}});
      // Posting back to the queue lets other work run during a long burst. With a count of 1000
      // this happens three times, after events 255, 511 and 767.
      if (i % 256 == 255) co_await asio::post(app.io, asio::use_awaitable);
    }
  }, asio::detached);
  co_return Response::json({{"count", count}, {"first", first}});
}

// Expects a variable called app in scope and captures it by reference, so the App must outlive its
// router. The request is passed on by reference too and has to stay alive until the returned
// awaitable has finished.
#define ROUTE(M, P, OP, FN) app.router.add(M, P, OP, [&app](Request& r) { return FN(app, r); })

void register_global_routes(App& app) {
  ROUTE("GET", "/global/health", "global.health", health);
  ROUTE("GET", "/global/config", "global.config.get", global_config_get);
  ROUTE("PATCH", "/global/config", "global.config.update", global_config_update);
  ROUTE("POST", "/global/dispose", "global.dispose", global_dispose);
  ROUTE("PUT", "/auth/{providerID}", "auth.set", auth_set);
  ROUTE("GET", "/project", "project.list", project_list);
  ROUTE("GET", "/project/current", "project.current", project_current);
  ROUTE("PATCH", "/project/{projectID}", "project.update", project_update);
  ROUTE("GET", "/config", "config.get", config_get);
  ROUTE("GET", "/path", "path.get", path_get);
  ROUTE("GET", "/vcs", "vcs.get", vcs_get);
  ROUTE("GET", "/command", "command.list", command_list);
  ROUTE("GET", "/agent", "app.agents", agent_list);
  ROUTE("GET", "/lsp", "lsp.status", lsp_status);
  ROUTE("GET", "/mcp", "mcp.status", mcp_status);
  ROUTE("POST", "/mcp/{name}/connect", "mcp.connect", mcp_connect);
  ROUTE("POST", "/mcp/{name}/disconnect", "mcp.disconnect", mcp_disconnect);
  ROUTE("GET", "/provider", "provider.list", provider_list);
  ROUTE("GET", "/provider/auth", "provider.auth", provider_auth);
  ROUTE("POST", "/instance/dispose", "instance.dispose", instance_dispose);
  ROUTE("POST", "/experimental/worktree", "worktree.create", worktree_create);
  ROUTE("DELETE", "/experimental/worktree", "worktree.remove", worktree_remove);
  ROUTE("POST", "/experimental/worktree/reset", "worktree.reset", worktree_reset);
  ROUTE("POST", "/__standin/emit", "standin.emit", bench_emit);
}

// Operations of the interface that no part of the application calls.
void register_unimplemented_routes(App& app) {
  // Entries are told apart by method as well as path: GET /config is served above while PATCH
  // /config is listed here. When an operation gains a real handler, take its row out so that the
  // pair is registered once.
  auto& r = app.router;
  r.not_implemented("DELETE", "/auth/{providerID}", "auth.remove");
  r.not_implemented("GET", "/pty", "pty.list");
  r.not_implemented("GET", "/pty/{ptyID}", "pty.get");
  r.not_implemented("PATCH", "/config", "config.update");
  r.not_implemented("GET", "/config/providers", "config.providers");
  r.not_implemented("GET", "/experimental/tool/ids", "tool.ids");
  r.not_implemented("GET", "/experimental/tool", "tool.list");
  r.not_implemented("GET", "/experimental/worktree", "worktree.list");
  r.not_implemented("GET", "/experimental/resource", "experimental.resource.list");
  r.not_implemented("GET", "/session/{sessionID}/children", "session.children");
  r.not_implemented("POST", "/session/{sessionID}/init", "session.init");
  r.not_implemented("GET", "/session/{sessionID}/message/{messageID}", "session.message");
  r.not_implemented("POST", "/session/{sessionID}/prompt_async", "session.promptAsync");
  r.not_implemented("PATCH", "/session/{sessionID}/message/{messageID}/part/{partID}", "part.update");
  r.not_implemented("POST", "/permission/{requestID}/reply", "permission.reply");
  r.not_implemented("GET", "/find", "find.text");
  r.not_implemented("GET", "/find/symbol", "find.symbols");
  r.not_implemented("DELETE", "/mcp/{name}/auth", "mcp.auth.remove");
  r.not_implemented("POST", "/mcp/{name}/auth", "mcp.auth.start");
  r.not_implemented("POST", "/mcp/{name}/auth/callback", "mcp.auth.callback");
  r.not_implemented("POST", "/mcp/{name}/auth/authenticate", "mcp.auth.authenticate");
  r.not_implemented("POST", "/mcp", "mcp.add");
  r.not_implemented("GET", "/tui/control/next", "tui.control.next");
  r.not_implemented("POST", "/tui/control/response", "tui.control.response");
  r.not_implemented("POST", "/tui/append-prompt", "tui.appendPrompt");
  r.not_implemented("POST", "/tui/open-help", "tui.openHelp");
  r.not_implemented("POST", "/tui/open-sessions", "tui.openSessions");
  r.not_implemented("POST", "/tui/open-themes", "tui.openThemes");
  r.not_implemented("POST", "/tui/open-models", "tui.openModels");
  r.not_implemented("POST", "/tui/submit-prompt", "tui.submitPrompt");
  r.not_implemented("POST", "/tui/clear-prompt", "tui.clearPrompt");
  r.not_implemented("POST", "/tui/execute-command", "tui.executeCommand");
  r.not_implemented("POST", "/tui/show-toast", "tui.showToast");
  r.not_implemented("POST", "/tui/publish", "tui.publish");
  r.not_implemented("POST", "/tui/select-session", "tui.selectSession");
  r.not_implemented("POST", "/log", "app.log");
  r.not_implemented("GET", "/skill", "app.skills");
  r.not_implemented("GET", "/formatter", "formatter.status");
  r.not_implemented("GET", "/event", "event.subscribe");
}

}  // namespace lk
