/*
 * Reads simulated failures from the environment and carries out those that strike at startup.
 * from_env only fills the settings; apply_start_faults then acts on them and may never return.
 */
#include "faults.hpp"

#include "util.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace lk {

// Blank entries are dropped and duplicates merge, so "a, ,a" gives one name.
static std::set<std::string> list_env(const char* name) {
  std::set<std::string> out;
  if (auto v = env(name))
    for (auto& s : split(*v, ','))
      if (auto t = trim(s); !t.empty()) out.insert(t);
  return out;
}

// Set means anything but empty, "0" or "false" in either case.
static bool flag_env(const char* name) {
  auto v = env(name);
  return v && !v->empty() && *v != "0" && to_lower(*v) != "false";
}

Faults Faults::from_env() {
  Faults f;
  if (auto v = env_int("LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS")) f.health_fail_seconds = *v;
  f.never_healthy = flag_env("LARKSPAN_STANDIN_NEVER_HEALTHY");
  if (auto v = env_int("LARKSPAN_STANDIN_HANG_AFTER_LINES")) f.hang_after_lines = *v;
  if (auto v = env_int("LARKSPAN_STANDIN_EXIT_STATUS")) f.exit_status = static_cast<int>(*v);
  if (auto v = env("LARKSPAN_STANDIN_EXIT_MESSAGE")) {
    f.exit_message = *v;
    // A message alone implies status 1, while an explicit status is kept, even 0.
    if (!f.exit_status) f.exit_status = 1;
  }
  if (auto v = env_int("LARKSPAN_STANDIN_DROP_EVENTS_AFTER")) f.drop_events_after = *v;
  f.fail_operations = list_env("LARKSPAN_STANDIN_FAIL_OPERATION");
  if (auto v = env("LARKSPAN_STANDIN_FAIL_MESSAGE"); v && !v->empty()) f.fail_message = *v;
  f.false_operations = list_env("LARKSPAN_STANDIN_FALSE_OPERATION");
  if (auto v = env("LARKSPAN_STANDIN_FAIL_DIRECTORY")) f.fail_directory = *v;
  f.delay_operations = list_env("LARKSPAN_STANDIN_DELAY_OPERATION");
  if (auto v = env_int("LARKSPAN_STANDIN_DELAY_MS")) f.delay_ms = *v;
  if (auto v = env_int("LARKSPAN_STANDIN_CHUNK_MS"); v && *v >= 0) f.chunk_ms = *v;
  if (auto v = env_int("LARKSPAN_STANDIN_VCS_POLL_MS"); v && *v >= 0) f.vcs_poll_ms = *v;
  if (auto v = env_int("LARKSPAN_STANDIN_PTY_DROP_AFTER_MS"); v && *v > 0) f.pty_drop_after_ms = *v;
  if (auto v = env_int("LARKSPAN_STANDIN_WORKTREE_FAIL_MS"); v && *v >= 0) f.worktree_fail_ms = *v;
  f.bench_hooks = flag_env("LARKSPAN_STANDIN_BENCH");
  f.log_requests = flag_env("LARKSPAN_STANDIN_LOG");
  f.group_helper = flag_env("LARKSPAN_STANDIN_GROUP_HELPER");
  // Other values are ignored and leave the default in place.
  if (auto v = env("LARKSPAN_STANDIN_WORKTREE_READY"); v && (*v == "failed" || *v == "never")) f.worktree_ready = *v;
  return f;
}

// A long-lived helper in the server's own process group, as a real agent starts language
// servers: whoever ends the server's group must end it too.
static void start_group_helper() {
  char sleep[] = "sleep", seconds[] = "3600";
  char* argv[] = {sleep, seconds, nullptr};
  pid_t pid = 0;
  // No attributes are passed, so the child stays in this process group. A failed start is silent.
  if (::posix_spawnp(&pid, sleep, nullptr, nullptr, argv, environ) == 0)
    std::cout << "larkspan-cli stand-in: group helper " << pid << std::endl;
}

// The helper starts first, so it also exists when an exit or hang follows.
void apply_start_faults(const Faults& f) {
  if (f.group_helper) start_group_helper();
  if (f.exit_status) {
    if (!f.exit_message.empty()) std::cerr << f.exit_message << std::endl;
    // Ends at once without running destructors or exit handlers.
    std::_Exit(*f.exit_status);
  }
  if (f.hang_after_lines >= 0) {
    for (long long i = 1; i <= f.hang_after_lines; ++i)
      std::cout << "larkspan-cli stand-in: starting (line " << i << ")\n";
    // The lines end in a plain '\n', so without this flush they could stay in the buffer during
    // the endless wait.
    std::cout.flush();
    // pause returns after a handled signal, hence the loop. run_serve installs its handlers later,
    // so SIGTERM still ends the process by default.
    for (;;) pause();
  }
}

}  // namespace lk
