// Child processes run from an argument list (never through a shell unless
// the caller names one), read asynchronously on the I/O thread.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lk {

struct ProcResult {
  int exit_code = -1;  // -1 when it could not start; 128+signal when killed
  std::string output;  // standard output (and standard error when merged)
  bool timed_out = false;
  bool truncated = false;
};

struct ProcOptions {
  std::string cwd;
  bool merge_stderr = false;
  long long timeout_ms = 30000;
  std::size_t max_output = 8u * 1024u * 1024u;
  std::optional<std::string> stdin_data;
  // Receives the child's pid (for cancellation) once started.
  std::function<void(int)> on_start;
};

boost::asio::awaitable<ProcResult> run_process(std::vector<std::string> argv, ProcOptions opts);

// Blocking variant for short queries (a few milliseconds).
ProcResult run_process_sync(const std::vector<std::string>& argv, const std::string& cwd, long long timeout_ms = 5000);

// Kills a child's whole process group.
void kill_process_group(int pid);

}  // namespace lk
