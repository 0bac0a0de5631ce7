// File search, listing, reading and version-control status, jailed to the
// project directory.
#include "app.hpp"
#include "file_watch.hpp"
#include "files_jail.hpp"
#include "git.hpp"
#include "util.hpp"

#include <algorithm>

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;
using Aw = asio::awaitable<Response>;

static void check_jail(const JailResult& j, const std::string& path) {
  if (j.status == JailStatus::Forbidden) throw HttpError(403, "Forbidden", "Access denied: " + path + " is outside the project");
  if (j.status == JailStatus::NotFound) throw_not_found("No such file or folder: " + path);
}

static bool skip_dir(const std::string& name) {
  return name == ".git" || name == "node_modules" || name == ".cache" || name == "__pycache__";
}

// Subsequence match score (higher is better); -1 when the query does not match.
static long fuzzy_score(const std::string& path, const std::string& query) {
  if (query.empty()) return 0;
  std::string p = to_lower(path), q = to_lower(query);
  if (auto pos = p.find(q); pos != std::string::npos) {
    long score = 10000 - static_cast<long>(p.size());
    auto base = p.rfind('/', p.size() > 1 ? p.size() - 2 : 0);
    if (base == std::string::npos || pos > base) score += 5000;  // in the last component
    return score;
  }
  std::size_t j = 0;
  long score = 1000, gap = 0;
  for (std::size_t i = 0; i < p.size() && j < q.size(); ++i) {
    if (p[i] == q[j]) {
      ++j;
      score -= gap;
      gap = 0;
    } else if (j > 0) {
      ++gap;
    }
  }
  if (j < q.size()) return -1;
  return score - static_cast<long>(p.size());
}

static Aw find_files(App& app, Request& r) {
  app.file_watch->watch(r.directory);
  std::string query = r.q("query").value_or("");
  bool dirs = r.q("dirs").value_or("false") == "true";
  std::string type = r.q("type").value_or("");
  long long limit = 100;
  if (auto l = r.q("limit"); l && !l->empty()) limit = std::clamp(std::atoll(l->c_str()), 1LL, 10000LL);
  fs::path root = r.directory;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) throw_not_found("No such folder: " + r.directory);
  std::vector<std::pair<long, std::string>> hits;
  std::size_t seen = 0;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (++seen > 100000) break;
    auto name = it->path().filename().string();
    bool is_dir = it->is_directory(ec) && !it->is_symlink(ec);
    if (is_dir && skip_dir(name)) {
      it.disable_recursion_pending();
      continue;
    }
    std::string rel = it->path().lexically_relative(root).generic_string();
    bool want = type == "directory" ? is_dir : (type == "file" ? !is_dir : (is_dir ? dirs : true));
    if (!want) continue;
    if (is_dir) rel += "/";
    long s = fuzzy_score(rel, query);
    if (s >= 0) hits.emplace_back(s, rel);
  }
  std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second < b.second;
  });
  json out = json::array();
  for (std::size_t i = 0; i < hits.size() && static_cast<long long>(i) < limit; ++i) out.push_back(hits[i].second);
  co_return Response::json(out);
}

static Aw file_list(App& app, Request& r) {
  app.file_watch->watch(r.directory);
  std::string path = r.q("path").value_or("");
  auto j = jail_resolve(r.directory, path);
  check_jail(j, path);
  std::error_code ec;
  if (!fs::is_directory(j.path, ec)) throw_bad_request("Not a folder: " + path);
  struct Entry {
    std::string name, rel, abs;
    bool dir;
  };
  std::vector<Entry> entries;
  fs::path root = r.directory;
  for (auto it = fs::directory_iterator(j.path, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto name = it->path().filename().string();
    if (name == ".git") continue;
    std::string rel = j.rel.empty() ? name : j.rel + "/" + name;
    entries.push_back({name, rel, (root / rel).string(), it->is_directory(ec)});
    if (entries.size() >= 5000) break;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.dir != b.dir) return a.dir;
    return to_lower(a.name) < to_lower(b.name);
  });
  std::vector<std::string> rels;
  for (auto& e : entries) rels.push_back(e.rel + (e.dir ? "/" : ""));
  auto ignored_list = co_await git::ignored(r.directory, rels);
  std::set<std::string> ignored;
  for (auto& s : ignored_list) {
    std::string t = s;
    while (!t.empty() && t.back() == '/') t.pop_back();
    ignored.insert(t);
  }
  json out = json::array();
  for (auto& e : entries)
    out.push_back({{"name", e.name},
                   {"path", e.rel},
                   {"absolute", e.abs},
                   {"type", e.dir ? "directory" : "file"},
                   {"ignored", ignored.count(e.rel) > 0}});
  co_return Response::json(out);
}

static Aw file_read(App& app, Request& r) {
  app.file_watch->watch(r.directory);
  std::string path = r.q("path").value_or("");
  if (path.empty()) throw_bad_request("path is required");
  auto j = jail_resolve(r.directory, path);
  check_jail(j, path);
  std::error_code ec;
  if (fs::is_directory(j.path, ec)) throw_bad_request("A folder cannot be read: " + path);
  auto size = fs::file_size(j.path, ec);
  if (!ec && size > 50u * 1024u * 1024u) throw HttpError(413, "FileTooLarge", "The file is larger than 50 MiB");
  auto content = read_file(j.path);
  if (!content) throw HttpError(403, "Forbidden", "Cannot read " + path);
  std::string mime = mime_for_path(j.path);
  json out;
  bool image_like = starts_with(mime, "image/") || starts_with(mime, "audio/") || mime == "application/pdf";
  if ((image_like && mime != "image/svg+xml") || looks_binary(*content)) {
    out = {{"type", "binary"}, {"content", base64_encode(*content)}, {"encoding", "base64"}, {"mimeType", mime}};
  } else {
    out = {{"type", "text"}, {"content", sanitize_utf8(*content)}};
    // Text answers name their type too, so that an SVG file reaches the picture view.
    if (mime != "application/octet-stream") out["mimeType"] = mime;
    auto diff = co_await git::diff_file(r.directory, j.rel);
    if (!diff.empty()) out["diff"] = sanitize_utf8(diff);
  }
  co_return Response::json(out);
}

static Aw file_status(App& app, Request& r) {
  app.file_watch->watch(r.directory);
  co_return Response::json(co_await git::status(r.directory));
}

#define ROUTE(M, P, OP, FN) app.router.add(M, P, OP, [&app](Request& r) { return FN(app, r); })

void register_file_routes(App& app) {
  ROUTE("GET", "/find/file", "find.files", find_files);
  ROUTE("GET", "/file", "file.list", file_list);
  ROUTE("GET", "/file/content", "file.read", file_read);
  ROUTE("GET", "/file/status", "file.status", file_status);
}

}  // namespace lk
