// File search, listing, reading and version-control status, jailed to the
// project directory.
#include "app.hpp"
#include "file_index.hpp"
#include "file_watch.hpp"
#include "files_jail.hpp"
#include "git.hpp"
#include "util.hpp"

#include <algorithm>

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;
using Aw = asio::awaitable<Response>;

// Returns only for an Ok result, so the handlers can use the resolved path right after the call.
static void check_jail(const JailResult& j, const std::string& path) {
  if (j.status == JailStatus::Forbidden) throw HttpError(403, "Forbidden", "Access denied: " + path + " is outside the project");
  if (j.status == JailStatus::NotFound) throw_not_found("No such file or folder: " + path);
}

// Folders listed between two looks at the client: a slice of a first listing of a large project
// takes a few milliseconds.
constexpr std::size_t kFoldersPerSlice = 64;

static Aw find_files(App& app, Request& r) {
  // The result is not looked at: a folder that cannot be watched is still searched, since the
  // index finds changes by folder times and not by events.
  app.file_watch->watch(r.directory);
  std::string query = r.q("query").value_or("");
  bool dirs = r.q("dirs").value_or("false") == "true";
  std::string type = r.q("type").value_or("");
  long long limit = 100;
  // A missing or empty limit leaves 100. Text that is not a number reads as 0 and becomes 1, and
  // 50000 becomes 10000.
  if (auto l = r.q("limit"); l && !l->empty()) limit = std::clamp(std::atoll(l->c_str()), 1LL, 10000LL);
  std::error_code ec;
  // Tested before the index is fetched, so that a folder that does not exist cannot push another
  // project out of the list of recent indexes.
  if (!fs::is_directory(r.directory, ec)) throw_not_found("No such folder: " + r.directory);
  // The shared pointer is held across the waits below, during which searches of other projects may
  // drop this index from the list.
  auto index = app.file_indexes.of(r.directory);
  index->revalidate();
  // A first listing gives way to other requests between slices, and stops when the client that
  // waits for it went away (a newer query replaced it); what it listed stays for the next search.
  while (!index->step(kFoldersPerSlice)) {
    // Puts the rest of this request behind the work already queued on the io context.
    co_await asio::post(app.io, asio::use_awaitable);
    if (r.client_gone && r.client_gone()) {
      Response gone;
      gone.hang_up = true;
      co_return gone;
    }
  }
  // Any other type, also a missing one, means Any, the one kind for which `dirs` has an effect.
  auto kind = type == "directory" ? FileIndex::Kind::Folders : type == "file" ? FileIndex::Kind::Files : FileIndex::Kind::Any;
  co_return Response::json(index->search(query, kind, dirs, static_cast<std::size_t>(limit)));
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
    // Paths are built from the requested names and the given root, not the resolved path, so a
    // folder reached through a link keeps the name it was asked for by.
    std::string rel = j.rel.empty() ? name : j.rel + "/" + name;
    entries.push_back({name, rel, (root / rel).string(), it->is_directory(ec)});
    // The cut comes before the sort, so in a larger folder the order of the directory itself
    // decides which entries are shown.
    if (entries.size() >= 5000) break;
  }
  // Folders come first, then names regardless of case: "src" before "Makefile" when only the first
  // is a folder, and "a.txt" before "B.txt".
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.dir != b.dir) return a.dir;
    return to_lower(a.name) < to_lower(b.name);
  });
  std::vector<std::string> rels;
  for (auto& e : entries) rels.push_back(e.rel + (e.dir ? "/" : ""));
  // One git process answers for the whole folder. Folders are passed with a closing slash, which
  // marks them as folders for patterns such as "build/".
  auto ignored_list = co_await git::ignored(r.directory, rels);
  std::set<std::string> ignored;
  for (auto& s : ignored_list) {
    // git repeats each path as it was given, so the slash has to go before the comparison with the
    // entry's own path.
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
  // Tested before the read, so that a larger file is not loaded into memory. If the size cannot be
  // read, the read below decides.
  if (!ec && size > 50u * 1024u * 1024u) throw HttpError(413, "FileTooLarge", "The file is larger than 50 MiB");
  auto content = read_file(j.path);
  if (!content) throw HttpError(403, "Forbidden", "Cannot read " + path);
  std::string mime = mime_for_path(j.path);
  json out;
  bool image_like = starts_with(mime, "image/") || starts_with(mime, "audio/") || mime == "application/pdf";
  // An SVG is markup and goes out as text with its diff, unless its content looks binary.
  if ((image_like && mime != "image/svg+xml") || looks_binary(*content)) {
    out = {{"type", "binary"}, {"content", base64_encode(*content)}, {"encoding", "base64"}, {"mimeType", mime}};
  } else {
    // JSON strings have to be valid UTF-8, and the library throws on other bytes when it writes
    // them out.
    out = {{"type", "text"}, {"content", sanitize_utf8(*content)}};
    // Text answers name their type too, so that an SVG file reaches the picture view.
    if (mime != "application/octet-stream") out["mimeType"] = mime;
    // Outside a repository, or for an unchanged or untracked file, the diff is empty and the field
    // is left out.
    auto diff = co_await git::diff_file(r.directory, j.rel);
    if (!diff.empty()) out["diff"] = sanitize_utf8(diff);
  }
  co_return Response::json(out);
}

static Aw file_status(App& app, Request& r) {
  app.file_watch->watch(r.directory);
  co_return Response::json(co_await git::status(r.directory));
}

// The handlers are coroutines that take the request by reference, so the request has to live until
// the answer is complete, across every wait.
#define ROUTE(M, P, OP, FN) app.router.add(M, P, OP, [&app](Request& r) { return FN(app, r); })

void register_file_routes(App& app) {
  ROUTE("GET", "/find/file", "find.files", find_files);
  ROUTE("GET", "/file", "file.list", file_list);
  ROUTE("GET", "/file/content", "file.read", file_read);
  ROUTE("GET", "/file/status", "file.status", file_status);
}

}  // namespace lk
