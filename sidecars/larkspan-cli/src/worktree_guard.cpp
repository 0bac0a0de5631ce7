/*
 * Decides whether a directory is a linked work tree by comparing resolved paths with git's list.
 * linked_worktree_of() fetches the list and is_linked_worktree() does the comparison.
 */
#include "worktree_guard.hpp"

#include "git.hpp"

#include <filesystem>

namespace lk {

namespace fs = std::filesystem;

static std::string resolved(const std::string& path) {
  std::error_code ec;
  // Accepts paths whose last parts do not exist, so a work tree already deleted from disk can
  // still match its listed entry.
  auto real = fs::weakly_canonical(fs::path(path), ec);
  std::string text = (ec ? fs::path(path).lexically_normal() : real).generic_string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool is_linked_worktree(const std::vector<std::string>& listed, const std::string& directory) {
  if (directory.empty() || listed.size() < 2) return false;
  const auto wanted = resolved(directory);
  // The first entry is the main work tree, which is never reset or removed this way.
  for (std::size_t i = 1; i < listed.size(); ++i)
    if (resolved(listed[i]) == wanted) return true;
  return false;
}

boost::asio::awaitable<bool> linked_worktree_of(std::string root, std::string directory) {
  auto listed = co_await git::worktrees(root);
  co_return is_linked_worktree(listed, directory);
}

}  // namespace lk
