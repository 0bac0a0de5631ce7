// Registering URL schemes with the desktop: a desktop entry and the default-handler setting.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/plugins/deep_link.hpp"
#include "platform/plugins/window_state.hpp"
#include "platform/render_defaults.hpp"

namespace platform::deep_link {

namespace {

constexpr auto kProgramTimeLimit = std::chrono::seconds(10);

// One argument of an Exec line: quoted, with the characters the desktop entry format reserves
// inside quotes escaped, then escaped again as a string value ("\" twice, "%" doubled).
std::string exec_argument(const std::string& text) {
  // The first pass turns a$b into "a\$b", quotes included.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The second pass makes that "a\\$b". The order matters, since the backslashes added by the
  // first pass must be doubled too; one backslash in the path therefore ends up as four.
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value += c;
  }
  return value;
}

bool has_control_characters(std::string_view text) {
  // The unsigned type lets UTF-8 bytes above 0x7f through; as negative chars they would count as
  // below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::string trim(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

}  // namespace

Result<std::string> desktop_entry(const std::string& name, const std::string& executable,
                                  const std::vector<std::string>& schemes) {
  if (executable.empty()) return fail("the path of the program is unknown");
  // The entry is line based, so a line break in either text would begin a new key.
  if (has_control_characters(executable) || has_control_characters(name))
    return fail("the path of the program has control characters");
  std::string mime;
  for (const auto& scheme : schemes) {
    // Only these characters are let through because a ";" would split the MimeType list and a line
    // break would end it. Schemes "foo" and "bar" give x-scheme-handler/foo;x-scheme-handler/bar;
    for (char c : scheme)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
        return fail("not a URL scheme: " + scheme);
    mime += "x-scheme-handler/" + scheme + ";";
  }
  // The %u, which the desktop replaces with the link, stands outside the quoted program path,
  // where its percent sign is not doubled.
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec_argument(executable) +
         " %u\nTerminal=false\nNoDisplay=true\nMimeType=" + mime + "\n";
}

// Has three outcomes: the program's standard output, an empty optional if the program is not
// found, and an error for everything else, including a non-zero exit. Blocks the calling thread
// while the program runs.
Result<std::optional<std::string>> run_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return fail("no program");
  int out[2];
  // Close-on-exec keeps the child from inheriting the raw pipe ends; the copy made as its standard
  // output stays open. The parent closes its own write end after the spawn, or read would not see
  // the end of the output.
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(std::string("cannot create a pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // These pointers borrow from argv, and those below from env_texts, so both must stay untouched
  // until the spawn returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_texts = inherited_environment();
  std::vector<char*> env;
  for (auto& entry : env_texts) env.push_back(entry.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    // Told apart from a failure so that callers can treat a missing tool as normal.
    if (spawned == ENOENT) return std::optional<std::string>{};
    return fail("cannot run " + argv[0] + ": " + std::strerror(spawned));
  }
  std::string output;
  auto deadline = std::chrono::steady_clock::now() + kProgramTimeLimit;
  bool timed_out = false;
  for (;;) {
    // The remaining time is worked out anew in each round, so interruptions and slow output do not
    // extend the limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that ran out of time goes back to the top, where the deadline check ends the loop.
    if (ready <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output past the cap is still read but dropped, since a full pipe would block the child. The
    // test precedes the append, so 65535 bytes can still grow by one buffer of 4096 to 69631.
    if (output.size() < (1 << 16)) output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // Must come before waitpid, which would otherwise wait for a program that may not end. The wait
  // is needed after a kill too, to reap the child.
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) return fail(argv[0] + " did not finish in time");
  // The exit status has meaning only after a normal exit; an end by signal is reported as -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return fail(argv[0] + " failed with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  return std::optional<std::string>{std::move(output)};
}

Result<void> register_schemes(const Registration& registration, const RunProgram& run) {
  std::string path = registration.applications_dir + "/" + registration.file_name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream existing;
  if (in) existing << in.rdbuf();
  // The file is written, and the cache refreshed, only if it is missing or differs, so repeated
  // starts leave it alone.
  if (!in || existing.str() != registration.entry) {
    if (auto r = window_state::write_atomically(path, registration.entry); !r) return r;
    ::chmod(path.c_str(), 0644);
    // Refreshes the desktop's cache of handlers where the tool exists.
    (void)run({"update-desktop-database", registration.applications_dir});
  }
  for (const auto& scheme : registration.schemes) {
    std::string mime = "x-scheme-handler/" + scheme;
    auto current = run({"xdg-mime", "query", "default", mime});
    if (current && !*current) return ok();  // xdg-mime is not installed
    // Already the default, so the setting is not written again. A failed query does not stop here;
    // the setting is then tried anyway.
    if (current && trim(**current) == registration.file_name) continue;
    auto set = run({"xdg-mime", "default", registration.file_name, mime});
    // The first failure ends the loop, and the schemes after it are not tried in this run.
    if (!set) return std::move(set).take_error();
  }
  return ok();
}

}  // namespace platform::deep_link
