// Version control queries, run as `git` with an argument list.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace lk::git {

struct RepoInfo {
  std::string toplevel;       // work tree root of the directory
  std::string main_worktree;  // root of the repository's main work tree
};

boost::asio::awaitable<std::optional<RepoInfo>> repo_info(std::string directory);
boost::asio::awaitable<std::optional<std::string>> branch(std::string directory);
// Work trees of the repository (absolute paths, main first).
boost::asio::awaitable<std::vector<std::string>> worktrees(std::string directory);
// [{path, added, removed, status}] of changed files, relative to `directory`.
boost::asio::awaitable<nlohmann::json> status(std::string directory);
// Entries (relative to directory) that version control ignores.
boost::asio::awaitable<std::vector<std::string>> ignored(std::string directory, std::vector<std::string> paths);
// Unified diff of a file against HEAD; empty when unchanged or unknown.
boost::asio::awaitable<std::string> diff_file(std::string directory, std::string rel_path);

struct Result {
  int code;
  std::string out;
};
boost::asio::awaitable<Result> run(std::string directory, std::vector<std::string> args, long long timeout_ms = 15000);

}  // namespace lk::git
