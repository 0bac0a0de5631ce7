/*
 * Maps a directory to a project record and keeps those records in the store. resolve() asks git
 * for the repository, derives an id from the main worktree's path, or from the directory itself
 * outside git, and caches the result per directory; for_directory() uses that id to fetch or
 * create a record. The sandboxes list is added to the copies handed out and is not written to the
 * store here.
 */
#include "projects.hpp"

#include "app.hpp"
#include "process.hpp"
#include "util.hpp"

namespace lk {

using nlohmann::json;

// The id is the key of stored projects, so a change to these steps or constants would lose the
// link to existing records. The product wraps at 64 bits and gives 16 hex digits.
static std::string hash_id(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 60; i >= 0; i -= 4) out.push_back(hex[(h >> i) & 15]);
  return out;
}

Projects::Resolved Projects::resolve(const std::string& directory) {
  if (auto it = cache_.find(directory); it != cache_.end()) return it->second;
  Resolved r;
  r.worktree = directory;
  auto res = run_process_sync({"git", "rev-parse", "--show-toplevel", "--git-common-dir"}, directory, 5000);
  if (res.exit_code == 0) {
    auto lines = split(res.output, '\n');
    if (lines.size() >= 2 && !trim(lines[0]).empty()) {
      // In a linked worktree the common directory belongs to the main one: top level /w/feature
      // with common directory /w/main/.git gives /w/main, so both share a project. A relative
      // answer such as ../.git is joined to the directory first.
      fs::path common = trim(lines[1]);
      if (common.is_relative()) common = fs::path(directory) / common;
      std::error_code ec;
      auto canon = fs::weakly_canonical(common, ec);
      if (!ec) common = canon;
      r.worktree = common.filename() == ".git" ? common.parent_path().string() : trim(lines[0]);
      r.git = true;
    }
  }
  r.id = hash_id((r.git ? "git:" : "dir:") + r.worktree);
  cache_[directory] = r;
  return r;
}

std::string Projects::id_for_directory_cached(const std::string& directory) { return resolve(directory).id; }

std::string Projects::worktree_of(const std::string& directory) { return resolve(directory).worktree; }

json Projects::with_sandboxes(json project) {
  json sandboxes = json::array();
  if (project.value("vcs", std::string()) == "git") {
    std::string worktree = project.value("worktree", std::string());
    auto res = run_process_sync({"git", "worktree", "list", "--porcelain"}, worktree, 5000);
    if (res.exit_code == 0) {
      for (auto& line : split(res.output, '\n')) {
        if (!starts_with(line, "worktree ")) continue;
        std::string p = line.substr(9);
        if (p != worktree) sandboxes.push_back(p);
      }
    }
  }
  project["sandboxes"] = sandboxes;
  return project;
}

json Projects::for_directory(const std::string& directory) {
  auto r = resolve(directory);
  auto existing = app_.store->get_project(r.id);
  if (existing) return with_sandboxes(*existing);
  auto now = now_ms();
  json p{{"id", r.id}, {"worktree", r.worktree}, {"time", {{"created", now}, {"updated", now}}}};
  if (r.git) p["vcs"] = "git";
  p["name"] = fs::path(r.worktree).filename().string();
  // Stored before the sandboxes are added, as git is asked for them each time.
  app_.store->put_project(p);
  p = with_sandboxes(p);
  app_.hub.publish(std::nullopt, "project.updated", p);
  return p;
}

json Projects::list() {
  json out = json::array();
  for (auto& p : app_.store->list_projects()) out.push_back(with_sandboxes(p));
  return out;
}

json Projects::update(const std::string& id, const json& patch) {
  auto p = app_.store->get_project(id);
  if (!p) throw_not_found("Project not found: " + id);
  // Other keys of the patch are ignored. Null removes a field, two objects are merged, and
  // anything else replaces the old value.
  for (const char* key : {"name", "icon", "commands"}) {
    if (!patch.contains(key)) continue;
    if (patch[key].is_object() && (*p)[key].is_object())
      merge_patch((*p)[key], patch[key]);
    else if (patch[key].is_null())
      p->erase(key);
    else
      (*p)[key] = patch[key];
  }
  (*p)["time"]["updated"] = now_ms();
  app_.store->put_project(*p);
  auto full = with_sandboxes(*p);
  app_.hub.publish(std::nullopt, "project.updated", full);
  return full;
}

}  // namespace lk
