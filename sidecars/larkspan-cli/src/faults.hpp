// Fault injection for tests, read from LARKSPAN_STANDIN_* variables.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace lk {

struct Faults {
  long long health_fail_seconds = 0;   // LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS
  bool never_healthy = false;          // LARKSPAN_STANDIN_NEVER_HEALTHY
  long long hang_after_lines = -1;     // LARKSPAN_STANDIN_HANG_AFTER_LINES
  std::optional<int> exit_status;      // LARKSPAN_STANDIN_EXIT_STATUS
  std::string exit_message;            // LARKSPAN_STANDIN_EXIT_MESSAGE
  long long drop_events_after = -1;    // LARKSPAN_STANDIN_DROP_EVENTS_AFTER
  std::set<std::string> fail_operations;  // LARKSPAN_STANDIN_FAIL_OPERATION (comma separated)
  std::string fail_message = "Injected failure";  // LARKSPAN_STANDIN_FAIL_MESSAGE
  std::set<std::string> false_operations;  // LARKSPAN_STANDIN_FALSE_OPERATION (comma separated)
  std::string fail_directory;          // LARKSPAN_STANDIN_FAIL_DIRECTORY: failures only for this directory
  std::set<std::string> delay_operations;  // LARKSPAN_STANDIN_DELAY_OPERATION (comma separated)
  long long delay_ms = 0;              // LARKSPAN_STANDIN_DELAY_MS
  long long chunk_ms = 15;             // LARKSPAN_STANDIN_CHUNK_MS: pause between streamed chunks
  long long vcs_poll_ms = 1000;        // LARKSPAN_STANDIN_VCS_POLL_MS: branch check interval (0: off)
  bool bench_hooks = false;            // LARKSPAN_STANDIN_BENCH: enables POST /__standin/emit
  bool log_requests = false;           // LARKSPAN_STANDIN_LOG
  bool group_helper = false;           // LARKSPAN_STANDIN_GROUP_HELPER: a helper in the server's group
  long long pty_drop_after_ms = 0;     // LARKSPAN_STANDIN_PTY_DROP_AFTER_MS: cut terminal sockets, no close frame
  long long worktree_fail_ms = -1;     // LARKSPAN_STANDIN_WORKTREE_FAIL_MS: new worktrees stay pending, then fail
  // LARKSPAN_STANDIN_WORKTREE_READY: after `worktree.create`, "ready" (default) sends
  // `worktree.ready`, "failed" sends `worktree.failed`, "never" sends neither.
  std::string worktree_ready = "ready";

  static Faults from_env();
  bool fails(const std::string& op) const { return fail_operations.count(op) || fail_operations.count("*"); }
  // Answered 200 with the body `false` without running: a refusal that is not an HTTP error.
  bool answers_false(const std::string& op) const { return false_operations.count(op) || false_operations.count("*"); }
  // An operation for a directory fails only there when the failures are limited to one directory.
  bool fails(const std::string& op, const std::string& directory) const {
    return fails(op) && (fail_directory.empty() || directory == fail_directory);
  }
  bool delays(const std::string& op) const { return delay_ms > 0 && (delay_operations.count(op) || delay_operations.count("*")); }
};

// Runs the start-time faults (group helper, exit, hang). Answers only when neither exit nor hang
// applies.
void apply_start_faults(const Faults& f);

}  // namespace lk
