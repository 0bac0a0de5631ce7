/*
 * Builds the server's services and routes and holds the helpers that handlers use to change
 * sessions, messages and parts. A change goes to the store first and is then published on the hub
 * under the session's directory, so a client that reacts to an event can already read the new
 * state. Messages and parts carry just a session id; a cached lookup turns it into that directory.
 * The rest works out a request's directory, discards reverted messages and compares a session's
 * recorded files with those on disk.
 */
#include "app.hpp"
#include "script_changes.hpp"
#include "standin_oauth.hpp"

#include "diff_util.hpp"
#include "file_watch.hpp"
#include "ids.hpp"
#include "projects.hpp"
#include "pty.hpp"
#include "scripted_agent.hpp"
#include "util.hpp"
#include "vcs_watch.hpp"

#include <ctime>

namespace lk {

using nlohmann::json;

// The services receive *this while App is still being built, so their constructors can rely only
// on members set before them. That is why config and store come first.
App::App(boost::asio::io_context& io_, Paths paths_, Faults faults_, AuthConfig auth_)
    : io(io_), paths(std::move(paths_)), faults(std::move(faults_)), auth(std::move(auth_)), hub(io_) {
  config = load_config(paths);
  store = std::make_unique<Store>(paths.state_dir / "state.db");
  store->finish_interrupted(now_ms());
  projects = std::make_unique<Projects>(*this);
  agent = std::make_unique<ScriptedAgent>(*this);
  ptys = std::make_unique<PtyManager>(*this);
  vcs = std::make_unique<VcsWatch>(*this, std::chrono::milliseconds(faults.vcs_poll_ms));
  file_watch = std::make_unique<FileWatch>(*this);
  register_global_routes(*this);
  register_oauth_routes(*this);
  register_session_routes(*this);
  register_file_routes(*this);
  register_pty_routes(*this);
  register_unimplemented_routes(*this);
}

App::~App() { shutdown(); }

// The destructor calls this again after an explicit call, since nothing records the first, so the
// four calls must tolerate being repeated.
void App::shutdown() {
  if (agent) agent->abort_all();
  if (ptys) ptys->kill_all();
  if (vcs) vcs->stop();
  if (file_watch) file_watch->stop();
}

// Gives a folder one spelling, as events and sessions are matched to it by text: "/work/app//"
// becomes "/work/app". A lone "/" stays.
static std::string normalize_dir(std::string d) {
  while (d.size() > 1 && (d.back() == '/' || d.back() == '\\')) d.pop_back();
  return d;
}

std::string App::directory_of(const Request& req) const {
  // An empty header counts as absent, and so does an empty query parameter below.
  if (auto h = req.header("x-ferncast-directory"); h && !h->empty()) {
    // The client percent-encodes the header only when the path is not all ASCII;
    // such an encoding always holds an escape of a byte of 0x80 or above.
    std::string v = *h;
    bool encoded = false;
    for (std::size_t i = 0; i + 2 < v.size(); ++i)
      if (v[i] == '%' && std::string("89ABCDEFabcdef").find(v[i + 1]) != std::string::npos &&
          std::isxdigit(static_cast<unsigned char>(v[i + 2])))
        encoded = true;
    // "/tmp/%C3%A9" is decoded because of %C3, while "/tmp/100%25" stays as it is: '2' is not a
    // high first digit, so the percent sign belongs to the name.
    return normalize_dir(encoded ? percent_decode(v) : v);
  }
  if (auto q = req.q("directory"); q && !q->empty()) return normalize_dir(*q);
  return normalize_dir(paths.cwd.string());
}

static std::string default_title(std::int64_t ms, bool child) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // Adding 1000 and dropping the first digit pads the milliseconds to three places: 7 becomes
  // 1007, then "007".
  return std::string(child ? "Child session - " : "New session - ") + buf + "." +
         std::to_string(1000 + ms % 1000).substr(1) + "Z";
}

json App::create_session(const std::string& directory, const json& body) {
  auto now = now_ms();
  json s;
  s["id"] = ids::descending("ses");
  s["slug"] = to_lower(ids::random_base62(8));
  s["version"] = kVersion;
  s["directory"] = directory;
  s["projectID"] = projects->id_for_directory_cached(directory);
  bool child = false;
  if (body.contains("parentID") && body["parentID"].is_string() && !body["parentID"].get<std::string>().empty()) {
    auto pid = body["parentID"].get<std::string>();
    // An unknown parent ends the call before anything is stored or announced.
    if (!store->get_session(pid)) throw_not_found("Session not found: " + pid);
    s["parentID"] = pid;
    child = true;
  }
  // An empty or non-string title falls back to the default, which differs for child sessions.
  if (body.contains("title") && body["title"].is_string() && !body["title"].get<std::string>().empty())
    s["title"] = body["title"];
  else
    s["title"] = default_title(now, child);
  if (body.contains("permission") && !body["permission"].is_null()) s["permission"] = body["permission"];
  s["time"] = {{"created", now}, {"updated", now}};
  save_session(s, "session.created");
  return s;
}

void App::save_session(json& session, const char* event_type) {
  store->put_session(session);
  publish(session.value("directory", std::string()), event_type, {{"info", session}});
}

json App::require_session(const std::string& id) {
  auto s = store->get_session(id);
  if (!s) throw_not_found("Session not found: " + id);
  return *s;
}

// Unknown sessions are not cached, so one created later is still found. Code that deletes a
// session must call forget_session(), or its directory keeps being returned and save_message() and
// save_part() take it for existing.
std::string App::session_directory(const std::string& session_id) {
  if (auto it = dir_cache_.find(session_id); it != dir_cache_.end()) return it->second;
  auto s = store->get_session(session_id);
  if (!s) return std::string();
  auto dir = s->value("directory", std::string());
  // Bounds the memory by emptying the whole cache; entries are read from the store again when
  // needed.
  if (dir_cache_.size() > 100000) dir_cache_.clear();
  dir_cache_[session_id] = dir;
  return dir;
}

void App::save_message(const json& message) {
  auto dir = session_directory(message["sessionID"].get<std::string>());
  if (dir.empty()) return;  // the session is gone
  store->put_message(message);
  publish(dir, "message.updated", {{"info", message}});
}

void App::save_part(const json& part, const std::optional<std::string>& delta) {
  auto dir = session_directory(part["sessionID"].get<std::string>());
  if (dir.empty()) return;
  store->put_part(part);
  json props{{"part", part}};
  // The delta travels only in the event; the store receives the part as passed in.
  if (delta) props["delta"] = *delta;
  publish(dir, "message.part.updated", props);
}

bool App::remove_part(const std::string& session_id, const std::string& message_id, const std::string& part_id) {
  auto message = store->get_message(message_id);
  // The message must belong to the named session, so a part cannot be removed through another
  // session's id.
  if (!message || message->value("sessionID", std::string()) != session_id) return false;
  if (!store->delete_part(message_id, part_id)) return false;
  publish(session_directory(session_id), "message.part.removed",
          {{"sessionID", session_id}, {"messageID", message_id}, {"partID", part_id}});
  return true;
}

// Works on the caller's copy of the session and saves it at the end. Without a revert it returns
// with nothing stored or announced.
void App::drop_reverted(json& session) {
  if (!session.contains("revert") || !session["revert"].is_object()) return;
  const std::string session_id = session["id"];
  const std::string from = session["revert"].value("messageID", std::string());
  const std::string from_part = session["revert"].value("partID", std::string());
  const std::string dir = session_directory(session_id);
  for (auto& info : store->session_messages(session_id)) {
    const std::string id = info.value("id", std::string());
    // Ids are compared as text, so this relies on them sorting in message order. With the revert
    // at b, a stays while b and c go; if a part is named too, b stays and loses its parts from
    // that one on.
    if (id < from) continue;
    if (id == from && !from_part.empty()) {
      // Reverted to a part: the message stays with the parts before it.
      for (auto& part : store->list_parts(id)) {
        const std::string pid = part.value("id", std::string());
        if (pid >= from_part && store->delete_part(id, pid))
          publish(dir, "message.part.removed", {{"sessionID", session_id}, {"messageID", id}, {"partID", pid}});
      }
      continue;
    }
    store->delete_message(id);
    publish(dir, "message.removed", {{"sessionID", session_id}, {"messageID", id}});
  }
  session.erase("revert");
  session["time"]["updated"] = now_ms();
  save_session(session);
}

json App::session_diff(const std::string& session_id) {
  json out = json::array();
  auto s = store->get_session(session_id);
  if (!s) return out;
  fs::path dir = s->value("directory", std::string());
  // An absent earlier content means the file did not exist before; an absent current one is
  // reported as deleted.
  for (auto& [file, origin] : store->file_origins(session_id)) {
    auto now = read_file(dir / file, 8 * 1024 * 1024);
    auto earlier = origin_bytes(origin);
    std::string b = earlier.value_or(std::string());
    std::string a = now.value_or(std::string());
    // Presence is tested as well as content, because a missing file and an empty one both compare
    // as "". A newly created empty file is thus still listed.
    if (earlier && now && b == a) continue;
    // Created and removed again within the session: nothing to show.
    if (!earlier && !now) continue;
    // Binary contents go out as base64 (text with replacement characters would corrupt them).
    json before = earlier ? diff_side(b, file) : json("");
    json after = now ? diff_side(a, file) : json("");
    bool binary = before.is_object() || after.is_object();
    // Line counts mean nothing for binary contents, so one binary side sets both to 0.
    auto [add, del] = binary ? std::pair<long long, long long>{0, 0} : line_changes(b, a);
    json d{{"file", file}, {"before", before}, {"after", after}, {"additions", add}, {"deletions", del}};
    d["status"] = !earlier ? "added" : (!now ? "deleted" : "modified");
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace lk
