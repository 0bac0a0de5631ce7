/*
 * Opens URLs, files and folders in other programs, for page commands and for links that lead out
 * of the application. Each request is first checked against the permission scope, then turned into
 * an argument list and started without a shell. With a program named by the caller, success means
 * only that it started. With the system's opener, run_opener waits for the exit status and reports
 * a non-zero one as an error. A detached thread waits for each child, so the coroutines never
 * block on one.
 */
#include "platform/plugins/opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <iostream>
#include <thread>

#include "platform/app.hpp"
#include "platform/render_defaults.hpp"

namespace platform::scripts {
extern const std::string_view opener;
}

namespace platform {

namespace {

// A relative path that starts with "-" gets "./" so that no program reads it as an option.
std::string safe_path_argument(const std::string& path) { return !path.empty() && path.front() == '-' ? "./" + path : path; }

// The "--" ends the options, so the URL is always read as an operand.
std::vector<std::string> url_opener_argv(const std::string& url) { return {"gio", "open", "--", url}; }

std::vector<std::string> program_with(const std::string& program, const std::string& argument) {
  return {program, argument};
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string parent_folder(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Runs the system's opener and settles with its outcome (it exits once the handler started).
Task<Result<Json>> run_opener(std::vector<std::string> argv) {
  // Shared because the exit callback is a std::function, which must be copyable, and a promise is
  // not.
  auto promise = std::make_shared<std::promise<int>>();
  auto done = promise->get_future();
  auto pid = spawn_program(argv, [promise](int status) { promise->set_value(status); });
  if (!pid) co_return std::move(pid).take_error();
  auto executor = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer timer(executor);
  // The status arrives on another thread. Checking every 20 ms with a timer leaves the executor
  // free for other work, where waiting on the future would block it.
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    timer.expires_after(std::chrono::milliseconds(20));
    co_await timer.async_wait(boost::asio::use_awaitable);
  }
  int status = done.get();
  // A child ended by a signal has no exit code and is reported as -1.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) co_return Json(nullptr);
  co_return fail("Failed to open with " + argv.front() + ": it exited with status " +
                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
}

}  // namespace

Result<void> check_open_url(const Permissions& permissions, const std::string& url) {
  if (!permissions.url_in_scope("opener", "open_url", url))
    return fail("plugin:opener|open_url: url not allowed on the configured scope: " + url);
  return ok();
}

// An empty path is refused before the scope is asked. Whether a program was named is part of the
// question, so the same path can be judged differently with and without one.
Result<void> check_open_path(const Permissions& permissions, const std::string& path, bool with_application) {
  if (path.empty() || !permissions.path_in_scope("opener", "open_path", path, with_application))
    return fail("plugin:opener|open_path: path not allowed on the configured scope: " + path);
  return ok();
}

std::vector<std::string> open_path_argv(const std::string& path, const std::string& with) {
  if (with.empty()) return {"gio", "open", "--", safe_path_argument(path)};
  return {with, safe_path_argument(path)};
}

// Returns the process id as soon as the child has started. The callback later gets the raw wait
// status, on the waiting thread and not on the caller's.
Result<int> spawn_program(const std::vector<std::string>& argv, std::function<void(int)> on_exit) {
  if (argv.empty() || argv.front().empty()) return fail("no program to start");
  std::vector<char*> args;
  // The pointers borrow from argv and env_texts, which must stay unchanged until the spawn
  // returns. Both arrays end with a null pointer, as exec requires.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_texts = inherited_environment();
  std::vector<char*> env;
  for (auto& entry : env_texts) env.push_back(entry.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH for a bare program name, and returns the error number instead of setting errno.
  int error = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data());
  if (error != 0) return fail("Failed to start " + argv.front() + ": " + std::strerror(error));
  // The wait happens even without a callback, since an exited child stays a zombie until it is
  // collected.
  std::thread([pid, on_exit = std::move(on_exit)] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (on_exit) on_exit(status);
  }).detach();
  return static_cast<int>(pid);
}

Plugin opener_plugin() {
  Plugin plugin;
  plugin.name = "opener";
  plugin.page_script = std::string(scripts::opener);
  plugin.on_init = [](App& app, const Json&) -> Result<void> {
    // Links the page tries to navigate to outside the application open here, under the same checks.
    app.set_external_link_handler([&app](const std::string& url) {
      if (auto allowed = check_open_url(app.context().permissions, url); !allowed) {
        std::cerr << allowed.error() << std::endl;
        return;
      }
      // The arguments are a parameter and not a capture: the lambda object is gone after this
      // statement, while the coroutine keeps its own copy of its parameters.
      app.spawn([](std::vector<std::string> argv) -> Task<void> {
        if (auto r = co_await run_opener(std::move(argv)); !r) std::cerr << r.error() << std::endl;
      }(url_opener_argv(url)));
    });
    return ok();
  };
  plugin.commands["open_url"] = asynchronous([](Invocation inv) -> Task<Result<Json>> {
    auto url = inv.arg<std::string>("url");
    if (!url) co_return std::move(url).take_error();
    auto with = inv.arg<std::optional<std::string>>("with");
    if (!with) co_return std::move(with).take_error();
    if (auto r = check_open_url(inv.app().context().permissions, *url); !r) co_return std::move(r).take_error();
    if (*with && !(*with)->empty()) {
      auto pid = spawn_program(program_with(**with, *url));
      if (!pid) co_return std::move(pid).take_error();
      co_return Json(nullptr);
    }
    co_return co_await run_opener(url_opener_argv(*url));
  });
  plugin.commands["open_path"] = asynchronous([](Invocation inv) -> Task<Result<Json>> {
    auto path = inv.arg<std::string>("path");
    if (!path) co_return std::move(path).take_error();
    auto with = inv.arg<std::optional<std::string>>("with");
    if (!with) co_return std::move(with).take_error();
    bool named = *with && !(*with)->empty();
    // The check runs before either way of opening, and is told which of them will follow.
    if (auto r = check_open_path(inv.app().context().permissions, *path, named); !r) co_return std::move(r).take_error();
    if (named) {
      auto pid = spawn_program(open_path_argv(*path, **with));
      if (!pid) co_return std::move(pid).take_error();
      co_return Json(nullptr);
    }
    co_return co_await run_opener(open_path_argv(*path, ""));
  });
  plugin.commands["reveal_item_in_dir"] = asynchronous([](Invocation inv) -> Task<Result<Json>> {
    auto paths = inv.arg<std::optional<std::vector<std::string>>>("paths");
    // A "paths" list wins over a single "path", which is read only when no list was given. An
    // empty list opens nothing and succeeds.
    std::vector<std::string> list;
    if (paths && *paths) list = **paths;
    else if (auto path = inv.arg<std::string>("path"); path) list.push_back(*path);
    else co_return std::move(path).take_error();
    // Items are handled in order and the first refusal or failure ends the command, so folders
    // opened before it stay open.
    for (const auto& path : list) {
      if (auto r = check_open_path(inv.app().context().permissions, path, false); !r) co_return std::move(r).take_error();
      // The file manager's folder view of the item's folder.
      if (auto r = co_await run_opener(open_path_argv(parent_folder(path), "")); !r) co_return r;
    }
    co_return Json(nullptr);
  });
  return plugin;
}

}  // namespace platform
