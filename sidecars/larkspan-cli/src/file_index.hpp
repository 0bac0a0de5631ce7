// A project's files and folders held in memory, so that a file search filters a list instead of
// walking the tree on every query.
//
// Each folder keeps the modification time it had when it was listed. Before a search the index
// is revalidated: every listed folder is looked at (one stat each) and the ones whose time moved
// are listed again, since adding, removing or renaming an entry changes its folder's time. A
// folder whose time lies within a second of its listing is listed again on every revalidation
// until that second has passed: a change made within the same tick of the file system's clock
// as the listing would leave the time as it was.
//
// Listing is done in slices (`step`), so that a large first listing can give way to other work
// and stop when nobody waits for it any more; what was listed stays for the next search.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

// Subsequence match score (higher is better); -1 when the query does not match. Both arguments
// are lower case.
long fuzzy_score(std::string_view lower_path, std::string_view lower_query);

// The folders that neither the search nor the watcher visits.
bool skipped_folder(std::string_view name);

class FileIndex {
 public:
  enum class Kind { Any, Files, Folders };

  // At most this many entries are held (as many as the walk it replaces visited).
  static constexpr std::size_t kMaxEntries = 100000;

  explicit FileIndex(std::filesystem::path root);

  // Lists at most `budget` of the folders still to be listed; true once nothing is left.
  bool step(std::size_t budget);
  bool complete() const { return pending_.empty(); }

  // Queues every listed folder that changed since its listing (see above).
  void revalidate();

  // The best `limit` paths for the query, relative to the root; folders end in "/". `folders`
  // says whether folders are wanted at all when `kind` is Any. Meaningful once complete.
  std::vector<std::string> search(std::string_view query, Kind kind, bool folders, std::size_t limit) const;

  std::size_t entries() const { return entry_count_; }
  const std::filesystem::path& root() const { return root_; }

 private:
  struct Entry {
    std::string path;   // relative; a folder's ends in "/"
    std::string lower;  // the same in lower case, for matching
    bool folder;
  };
  struct Folder {
    std::filesystem::file_time_type mtime{};
    std::filesystem::file_time_type listed_at{};
    bool listed = false;
    bool queued = false;  // waits in `pending_`
    std::vector<Entry> children;
  };

  void list(const std::string& rel);
  void drop_below(const std::string& rel);

  std::filesystem::path root_;
  std::map<std::string, Folder> folders_;  // by relative path, "" for the root
  std::vector<std::string> pending_;
  std::size_t entry_count_ = 0;
};

// The indexes of the projects searched lately (the least recently searched one goes first).
class FileIndexes {
 public:
  static constexpr std::size_t kMaxProjects = 8;
  std::shared_ptr<FileIndex> of(const std::string& project);

 private:
  std::vector<std::shared_ptr<FileIndex>> recent_;  // most recent last
};

}  // namespace lk
