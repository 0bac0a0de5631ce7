// Work-tree reset and removal act only on a linked work tree of the asking project.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

namespace lk {

// True when `directory` is one of the linked work trees (not the main one) that `git worktree
// list --porcelain` reports for `root`. Paths are compared after resolving symbolic links.
bool is_linked_worktree(const std::vector<std::string>& listed, const std::string& directory);

boost::asio::awaitable<bool> linked_worktree_of(std::string root, std::string directory);

}  // namespace lk
