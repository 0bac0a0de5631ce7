/*
 * Keeps a project's tree as a map from folder path to its direct children and searches it by
 * scoring the entries held there. A stack holds the folders still to be read: revalidate pushes
 * the changed ones, step pops and lists them, and a listing pushes the subfolders it meets for the
 * first time. A caller therefore runs revalidate, then step until it returns true, then search. A
 * short list of indexes in order of last use lets repeated searches of one project build on
 * earlier listings.
 */
#include "file_index.hpp"

#include "util.hpp"

#include <algorithm>
#include <chrono>
#include <set>

namespace lk {

namespace fs = std::filesystem;

// A folder changed within this long before its listing is listed again at each revalidation.
constexpr auto kSettled = std::chrono::seconds(1);

bool skipped_folder(std::string_view name) {
  return name == ".git" || name == "node_modules" || name == ".cache" || name == "__pycache__";
}

// A match in one piece scores 10000 less the path's length, plus 5000 when it starts in the last
// component, so it ranks above scattered letters and short paths come first. For "main" in
// "src/main.cpp" (12 characters) that is 10000 - 12 + 5000 = 14988.
long fuzzy_score(std::string_view p, std::string_view q) {
  if (q.empty()) return 0;
  if (auto pos = p.find(q); pos != std::string_view::npos) {
    long score = 10000 - static_cast<long>(p.size());
    // The search for the slash starts one character before the end, so that a folder's closing "/"
    // is not taken for the separator. In "src/lib/" it finds the slash at 3, and "lib" at 4 counts
    // as the last component.
    auto base = p.rfind('/', p.size() > 1 ? p.size() - 2 : 0);
    if (base == std::string_view::npos || pos > base) score += 5000;  // in the last component
    return score;
  }
  // Letters are matched greedily from the left. A gap between two matched letters costs its
  // length, while letters before the first match cost nothing here: "abc" in "axbxxc" has gaps of
  // 1 and 2, so 1000 - 3, less the length 6, gives 991.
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

FileIndex::FileIndex(fs::path root) : root_(std::move(root)) {
  folders_[""].queued = true;
  pending_.push_back("");
}

bool FileIndex::step(std::size_t budget) {
  for (; budget > 0 && !pending_.empty(); --budget) {
    std::string rel = std::move(pending_.back());
    pending_.pop_back();
    auto found = folders_.find(rel);
    if (found == folders_.end()) continue;  // dropped with a folder above it
    found->second.queued = false;
    list(rel);
  }
  return pending_.empty();
}

void FileIndex::revalidate() {
  for (auto& [rel, folder] : folders_) {
    // A queued folder is already on the stack, and one that was never listed has no time to
    // compare with.
    if (folder.queued || !folder.listed) continue;
    std::error_code ec;
    auto mtime = fs::last_write_time(rel.empty() ? root_ : root_ / rel, ec);
    // A folder whose time cannot be read is queued too. One changed at 10.0 s and listed at 10.4 s
    // is queued each time until a listing at 11.0 s or later.
    if (!ec && mtime == folder.mtime && folder.listed_at - folder.mtime >= kSettled) continue;
    folder.queued = true;
    pending_.push_back(rel);
  }
}

void FileIndex::drop_below(const std::string& rel) {
  auto prefix = rel + "/";
  for (auto it = folders_.lower_bound(rel); it != folders_.end() && (it->first == rel || it->first.starts_with(prefix));) {
    entry_count_ -= it->second.children.size();
    it = folders_.erase(it);
  }
}

void FileIndex::list(const std::string& rel) {
  // The reference stays valid while subfolders are added or erased below, because a std::map does
  // not move its other nodes.
  auto& folder = folders_.at(rel);
  fs::path path = rel.empty() ? root_ : root_ / rel;
  std::set<std::string> before;
  for (auto& entry : folder.children)
    if (entry.folder) before.insert(entry.path.substr(0, entry.path.size() - 1));
  entry_count_ -= folder.children.size();
  folder.children.clear();
  folder.listed = true;

  // The time before the entries are read: a change made while they are read moves it again.
  std::error_code ec;
  folder.listed_at = fs::file_time_type::clock::now();
  folder.mtime = fs::last_write_time(path, ec);
  std::set<std::string> after;
  if (!ec) {
    for (auto it = fs::directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (entry_count_ >= kMaxEntries) break;
      auto name = it->path().filename().string();
      std::error_code kind;
      // A link to a folder is held as a plain entry and not entered, so links that form a circle
      // cannot make the listing endless.
      bool is_folder = it->is_directory(kind) && !it->is_symlink(kind);
      if (is_folder && skipped_folder(name)) continue;
      std::string child = rel.empty() ? name : rel + "/" + name;
      if (is_folder) after.insert(child);
      std::string shown = is_folder ? child + "/" : child;
      folder.children.push_back({shown, to_lower(shown), is_folder});
      ++entry_count_;
    }
  }

  for (auto& gone : before)
    if (!after.count(gone)) drop_below(gone);
  for (auto& added : after) {
    auto [it, fresh] = folders_.try_emplace(added);
    // A subfolder that is already in the map keeps its own listing; revalidate decides by its own
    // time whether it is read again.
    if (!fresh) continue;
    it->second.queued = true;
    pending_.push_back(added);
  }
}

std::vector<std::string> FileIndex::search(std::string_view query, Kind kind, bool folders, std::size_t limit) const {
  std::string q = to_lower(query);
  // The hits point into the folder map, which nothing changes while the search runs; paths are
  // copied only for the results.
  std::vector<std::pair<long, const Entry*>> hits;
  for (auto& [rel, folder] : folders_) {
    for (auto& entry : folder.children) {
      bool want = kind == Kind::Folders ? entry.folder : kind == Kind::Files ? !entry.folder : (!entry.folder || folders);
      if (!want) continue;
      if (long score = fuzzy_score(entry.lower, q); score >= 0) hits.emplace_back(score, &entry);
    }
  }
  auto better = [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second->path < b.second->path;
  };
  auto count = std::min(limit, hits.size());
  std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(count), hits.end(), better);
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(hits[i].second->path);
  return out;
}

std::shared_ptr<FileIndex> FileIndexes::of(const std::string& project) {
  auto found = std::find_if(recent_.begin(), recent_.end(), [&](auto& index) { return index->root() == project; });
  std::shared_ptr<FileIndex> index;
  if (found != recent_.end()) {
    index = *found;
    recent_.erase(found);
  } else {
    index = std::make_shared<FileIndex>(project);
  }
  recent_.push_back(index);
  // A search still running on the index that falls out here keeps it alive through its own shared
  // pointer.
  if (recent_.size() > kMaxProjects) recent_.erase(recent_.begin());
  return index;
}

}  // namespace lk
