// The file search's index kept in memory, and the look at a request's client between its slices.
#include "file_index.hpp"
#include "http_server.hpp"
#include "testkit.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lk;
namespace fs = std::filesystem;

namespace {

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// Builds the index to the end and searches.
std::vector<std::string> find(FileIndex& index, std::string_view query, FileIndex::Kind kind = FileIndex::Kind::Any,
                              bool folders = true) {
  index.revalidate();
  while (!index.step(3)) {
  }
  return index.search(query, kind, folders, 100);
}

bool has(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Moves the time of every folder below `root` (and its own) back an hour: a settled tree.
void settle(const fs::path& root) {
  auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(root, past);
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_directory() && !entry.is_symlink()) fs::last_write_time(entry.path(), past);
}

}  // namespace

TEST(FileIndex, ListsRanksAndFilters) {
  testkit::TempDir t;
  auto root = t.path / "p";
  touch(root / "src" / "main.c");
  touch(root / "src" / "lib" / "model.c");
  touch(root / "docs" / "main-notes.md");
  touch(root / "node_modules" / "lib" / "main.js");
  touch(root / ".git" / "main");
  touch(root / "README.md");
  fs::create_directory_symlink(root / "src", root / "src-link");

  FileIndex index(root);
  auto all = find(index, "main");
  // In the last component first, shorter first; the skipped folders are not entered.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], "src/main.c");
  EXPECT_EQ(all[1], "docs/main-notes.md");
  EXPECT_FALSE(has(all, "node_modules/lib/main.js"));
  EXPECT_FALSE(has(all, ".git/main"));
  // A subsequence matches too, after every substring match.
  EXPECT_EQ(find(index, "slmc").at(0), "src/lib/model.c");

  struct Case {
    FileIndex::Kind kind;
    bool folders;
    std::vector<std::string> expected;
  };
  // A linked folder is listed as a file and never entered.
  for (auto& c : std::vector<Case>{
           {FileIndex::Kind::Folders, false, {"src/", "src/lib/"}},
           {FileIndex::Kind::Files, true, {"src-link"}},
           {FileIndex::Kind::Any, false, {"src-link"}},
           {FileIndex::Kind::Any, true, {"src/", "src-link", "src/lib/", "src/main.c"}},
       }) {
    auto found = find(index, "src", c.kind, c.folders);
    std::vector<std::string> top(found.begin(), found.begin() + std::min(found.size(), c.expected.size()));
    EXPECT_EQ(top, c.expected) << static_cast<int>(c.kind) << " " << c.folders;
  }
  EXPECT_EQ(index.search("", FileIndex::Kind::Any, true, 2).size(), 2u);
}

TEST(FileIndex, FollowsChangesToTheTree) {
  testkit::TempDir t;
  auto root = t.path / "p";
  touch(root / "a" / "one.txt");
  touch(root / "a" / "deep" / "two.txt");
  touch(root / "b" / "c" / "three.txt");
  settle(root);
  FileIndex index(root);
  EXPECT_TRUE(has(find(index, "three"), "b/c/three.txt"));

  // Nothing changed: no folder is listed again.
  index.revalidate();
  EXPECT_TRUE(index.complete());

  touch(root / "a" / "deep" / "added.txt");
  fs::remove(root / "a" / "one.txt");
  fs::rename(root / "b", root / "moved");
  touch(root / "fresh" / "inner" / "four.txt");
  auto found = find(index, "");
  EXPECT_TRUE(has(found, "a/deep/added.txt"));
  EXPECT_FALSE(has(found, "a/one.txt"));
  EXPECT_TRUE(has(found, "moved/c/three.txt"));
  EXPECT_FALSE(has(found, "b/c/three.txt"));
  EXPECT_FALSE(has(found, "b/"));
  EXPECT_TRUE(has(found, "fresh/inner/four.txt"));
  EXPECT_EQ(index.entries(), found.size());

  fs::remove_all(root / "moved");
  found = find(index, "");
  EXPECT_FALSE(has(found, "moved/c/"));
  EXPECT_EQ(index.entries(), found.size());
}

TEST(FileIndex, ListsAgainAFolderChangedInTheTickOfItsListing) {
  testkit::TempDir t;
  auto root = t.path / "p";
  touch(root / "a" / "one.txt");
  FileIndex index(root);
  ASSERT_TRUE(has(find(index, "one"), "a/one.txt"));

  // A file added within the same tick of the file system's clock leaves the folder's time as it
  // was at the listing.
  auto listed = fs::last_write_time(root / "a");
  touch(root / "a" / "two.txt");
  fs::last_write_time(root / "a", listed);
  EXPECT_TRUE(has(find(index, "two"), "a/two.txt"));
}

TEST(FileIndexes, KeepsTheProjectsSearchedLately) {
  FileIndexes indexes;
  auto first = indexes.of("/p/0");
  auto second = indexes.of("/p/1");
  EXPECT_EQ(indexes.of("/p/0"), first);
  for (std::size_t i = 2; i < FileIndexes::kMaxProjects; ++i) indexes.of("/p/" + std::to_string(i));
  indexes.of("/p/new");  // "/p/1", searched longest ago, goes
  EXPECT_EQ(indexes.of("/p/0"), first);
  EXPECT_NE(indexes.of("/p/1"), second);
}

TEST(PeerClosed, TellsAClientThatWentAway) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_FALSE(peer_closed(pair[0]));
  ASSERT_EQ(::write(pair[1], "G", 1), 1);  // a next request waiting is no hang-up
  EXPECT_FALSE(peer_closed(pair[0]));
  char byte;
  ASSERT_EQ(::read(pair[0], &byte, 1), 1);
  ::close(pair[1]);
  EXPECT_TRUE(peer_closed(pair[0]));
  ::close(pair[0]);
}
