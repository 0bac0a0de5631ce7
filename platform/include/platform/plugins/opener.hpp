#pragma once
// The "opener" plug-in: links with the system's handler (only the schemes of the opener's URL
// scope), files and folders with their default application or a named one, and a file shown in
// its folder. Programs are started with an argument list (posix_spawnp), never through a shell.

#include <string>
#include <vector>

#include "platform/permissions.hpp"
#include "platform/plugin.hpp"

namespace platform {

Plugin opener_plugin();

// The checks of open_url and open_path, with the refusal texts the page sees.
Result<void> check_open_url(const Permissions& permissions, const std::string& url);
Result<void> check_open_path(const Permissions& permissions, const std::string& path, bool with_application);

// The argument list that opens `path` with the default handler (`with` empty) or with the named
// program. A path is always one argument, and never one that starts with "-".
std::vector<std::string> open_path_argv(const std::string& path, const std::string& with);

// Starts a program (looked up in PATH) with the given arguments; returns its process id. The
// child is reaped by a watcher thread, which calls `on_exit` (if set) with its exit status.
Result<int> spawn_program(const std::vector<std::string>& argv, std::function<void(int status)> on_exit = nullptr);

}  // namespace platform
