// Forwarding a server that prints 1,000,000 lines through forward_sidecar_output: lines per
// second, and memory before and after (the log keeps 200 entries, so it stays flat). The echo
// goes to /dev/null through the same stdio path the shell uses.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "sidecar.hpp"

namespace {

// Gives the number after a field's name in /proc/self/status, or -1 when no line starts with that
// name. Pass the colon too: for "VmRSS:" the rest of the line is blanks, digits and " kB"; stol
// skips the blanks and stops at the unit.
long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
  FILE* null = std::fopen("/dev/null", "w");
  // The callbacks hold only the raw pointer, so the stream must stay open until the last run has
  // finished.
  larkspan::OutputEcho echo{[null](std::string_view t) { std::fwrite(t.data(), 1, t.size(), null); },
                            [null](std::string_view t) { std::fwrite(t.data(), 1, t.size(), null); },
                            [null] { std::fflush(null); }};
  platform::Runtime runtime(4);
  larkspan::LogState log;

  auto run = [&](long count) {
    // "%.0f" makes seq print plain whole numbers, without an exponent for large ones.
    std::string script = "i=0; seq -f 'server line %.0f: listening, handled request, 200 OK' 1 " + std::to_string(count);
    auto started = platform::Command("/bin/sh").args({"-c", script}).spawn(runtime.executor());
    if (!started) {
      std::fprintf(stderr, "cannot start: %s\n", started.error().c_str());
      std::exit(1);
    }
    // Read after spawn has returned, so the time that call takes is left out of the figure.
    auto begin = std::chrono::steady_clock::now();
    // The future's get() blocks this thread until the forwarding task ends on the run time's
    // workers, and rethrows whatever the task threw.
    boost::asio::co_spawn(runtime.executor(), larkspan::forward_sidecar_output(std::move(started->events), log, echo),
                          boost::asio::use_future)
        .get();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  };

  run(10000);  // warm up
  // The 10,000 warm-up lines have already filled the 200-entry log, so its growth is part of this
  // baseline.
  long rss_before = status_kb("VmRSS:");
  double seconds = run(lines);
  long rss_after = status_kb("VmRSS:");
  std::printf("lines: %ld in %.2f s: %.0f lines/s\n", lines, seconds, lines / seconds);
  std::printf("memory: VmRSS %ld kB before, %ld kB after (%+ld kB); peak VmHWM %ld kB\n", rss_before, rss_after,
              rss_after - rss_before, status_kb("VmHWM:"));
  std::printf("log entries kept: %zu (last: %s)\n", log.entries().size(), log.entries().back().c_str());
  std::fclose(null);
  return 0;
}
