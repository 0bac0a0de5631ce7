/*
 * Answers questions about a repository by running git and parsing what it prints. Most queries
 * share one helper that adds common options and returns the exit code with the output; the check
 * for ignored paths starts its process directly, because it feeds the paths through standard
 * input. A failed command gives an empty result or nullopt and not an exception, so an empty list
 * can also mean that git failed.
 */
#include "git.hpp"

#include "process.hpp"
#include "util.hpp"

#include <filesystem>
#include <map>

namespace lk::git {

namespace fs = std::filesystem;

boost::asio::awaitable<Result> run(std::string directory, std::vector<std::string> args, long long timeout_ms) {
  // These options have to stand before the subcommand. They keep names outside ASCII unescaped and
  // colour codes out of the output that is parsed here.
  std::vector<std::string> argv{"git", "-c", "core.quotepath=false", "-c", "color.ui=false"};
  for (auto& a : args) argv.push_back(std::move(a));
  ProcOptions o;
  o.cwd = directory;
  o.timeout_ms = timeout_ms;
  auto r = co_await run_process(std::move(argv), std::move(o));
  co_return Result{r.exit_code, std::move(r.output)};
}

static std::string first_line(const std::string& s) {
  auto pos = s.find('\n');
  return trim(pos == std::string::npos ? s : s.substr(0, pos));
}

boost::asio::awaitable<std::optional<RepoInfo>> repo_info(std::string directory) {
  std::vector<std::string> argv_1{"rev-parse", "--show-toplevel", "--git-common-dir"};

  auto r = co_await run(directory, std::move(argv_1));
  if (r.code != 0) co_return std::nullopt;
  auto lines = split(r.out, '\n');
  if (lines.size() < 2 || trim(lines[0]).empty()) co_return std::nullopt;
  RepoInfo info;
  info.toplevel = trim(lines[0]);
  fs::path common = trim(lines[1]);
  // git may print this path relative to the folder it ran in, such as ".git".
  if (common.is_relative()) common = fs::path(directory) / common;
  std::error_code ec;
  auto canon = fs::weakly_canonical(common, ec);
  if (!ec) common = canon;
  // All work trees share the common directory. With "/work/app/.git" the main work tree is
  // "/work/app", also when the query came from a linked work tree elsewhere, whose own root is in
  // toplevel.
  if (common.filename() == ".git")
    info.main_worktree = common.parent_path().string();
  else
    info.main_worktree = info.toplevel;  // bare or unusual layout
  co_return info;
}

boost::asio::awaitable<std::optional<std::string>> branch(std::string directory) {
  std::vector<std::string> argv_2{"rev-parse", "--abbrev-ref", "HEAD"};

  auto r = co_await run(directory, std::move(argv_2));
  if (r.code != 0) {
    // A repository without commits still has a branch name.
    std::vector<std::string> argv_3{"symbolic-ref", "--short", "HEAD"};

    auto s = co_await run(directory, std::move(argv_3));
    if (s.code != 0) co_return std::nullopt;
    co_return first_line(s.out);
  }
  // With a detached HEAD git prints the word "HEAD", and that is returned as the name.
  co_return first_line(r.out);
}

boost::asio::awaitable<std::vector<std::string>> worktrees(std::string directory) {
  std::vector<std::string> out;
  std::vector<std::string> argv_4{"worktree", "list", "--porcelain"};

  auto r = co_await run(directory, std::move(argv_4));
  if (r.code != 0) co_return out;
  // The prefix is 9 characters long, so "worktree /work/app" gives "/work/app"; the other lines of
  // each block are passed over.
  for (auto& line : split(r.out, '\n'))
    if (starts_with(line, "worktree ")) out.push_back(line.substr(9));
  co_return out;
}

// Joins two commands by path: status tells which files changed and how, and the numeric diff gives
// their line counts. Both sides have to be relative to the directory for the lookup to succeed.
boost::asio::awaitable<nlohmann::json> status(std::string directory) {
  nlohmann::json out = nlohmann::json::array();
  std::vector<std::string> argv_5{"status", "--porcelain=v1", "-z", "--untracked-files=all", "--", "."};

  auto st = co_await run(directory, std::move(argv_5));
  if (st.code != 0) co_return out;
  std::map<std::string, std::pair<long long, long long>> counts;
  std::vector<std::string> argv_6{"diff", "HEAD", "--numstat", "-z", "--relative", "--", "."};

  auto ns = co_await run(directory, std::move(argv_6));
  // Without a first commit there is no HEAD to compare with and this fails; the files are still
  // reported, and added ones get their count from their text.
  if (ns.code == 0) {
    // Records: "added\tremoved\tpath\0" (renames have extra NUL-separated paths).
    auto recs = split(ns.out, '\0');
    for (std::size_t i = 0; i < recs.size(); ++i) {
      auto fields = split(recs[i], '\t');
      if (fields.size() < 3) continue;
      // git prints "-" for the counts of a binary file, which becomes 0.
      long long a = fields[0] == "-" ? 0 : std::atoll(fields[0].c_str());
      long long d = fields[1] == "-" ? 0 : std::atoll(fields[1].c_str());
      std::string path = fields[2];
      // A rename leaves the path empty and puts the old and the new name in the next two records.
      // The counts go to the new name, and both records are skipped.
      if (path.empty() && i + 2 < recs.size()) {
        path = recs[i + 2];
        i += 2;
      }
      counts[path] = {a, d};
    }
  }
  // git status prints paths relative to the repository root; make them relative to directory.
  std::vector<std::string> argv_7{"rev-parse", "--show-prefix"};

  auto top = co_await run(directory, std::move(argv_7));
  // For "/work/app/web" in the repository "/work/app" the prefix is "web/", and "web/a.c" becomes
  // "a.c". At the repository root it is empty.
  std::string prefix = top.code == 0 ? first_line(top.out) : "";
  auto recs = split(st.out, '\0');
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const auto& rec = recs[i];
    // The shortest record has two status letters, a space and a name of one character.
    if (rec.size() < 4) continue;
    char x = rec[0], y = rec[1];
    std::string path = rec.substr(3);
    // Here the new name comes first, unlike in the numeric diff. The skip stands before the prefix
    // test, whose continue would otherwise leave the source path to be read as a record.
    if (x == 'R' || x == 'C') ++i;  // the next record is the source path
    if (!prefix.empty()) {
      if (!starts_with(path, prefix)) continue;
      path = path.substr(prefix.size());
    }
    std::string kind = "modified";
    if (x == '?' || x == 'A') kind = "added";
    else if (x == 'D' || y == 'D') kind = "deleted";
    long long added = 0, removed = 0;
    if (auto it = counts.find(path); it != counts.end()) {
      added = it->second.first;
      removed = it->second.second;
    } else if (kind == "added") {
      // Untracked files are not part of the diff, so their lines are counted here. A last line
      // without a newline counts too: "a", a newline and "b" make 2.
      if (auto text = read_file(fs::path(directory) / path, 4 * 1024 * 1024)) {
        if (!looks_binary(*text)) {
          for (char c : *text) added += c == '\n';
          if (!text->empty() && text->back() != '\n') ++added;
        }
      }
    }
    out.push_back({{"path", path}, {"added", added}, {"removed", removed}, {"status", kind}});
  }
  co_return out;
}

boost::asio::awaitable<std::vector<std::string>> ignored(std::string directory, std::vector<std::string> paths) {
  std::vector<std::string> out;
  if (paths.empty()) co_return out;
  std::vector<std::string> argv{"git", "check-ignore", "--stdin", "-z"};
  std::string input;
  for (auto& p : paths) {
    input += p;
    // Names end in a zero byte on the way in and out, so one that contains a newline stays whole.
    input.push_back('\0');
  }
  ProcOptions o;
  o.cwd = directory;
  o.timeout_ms = 10000;
  o.stdin_data = std::move(input);
  auto r = co_await run_process(std::move(argv), std::move(o));
  // git exits with 1 when none of the paths is ignored, so this also covers the ordinary case of
  // nothing to report.
  if (r.exit_code != 0) co_return out;
  for (auto& s : split(r.output, '\0'))
    if (!s.empty()) out.push_back(s);
  co_return out;
}

boost::asio::awaitable<std::string> diff_file(std::string directory, std::string rel_path) {
  // The "--" keeps a file name that begins with a dash from being read as an option, and
  // --no-ext-diff keeps a configured diff program from replacing the unified format.
  std::vector<std::string> argv_8{"diff", "HEAD", "--no-ext-diff", "--", rel_path};

  auto r = co_await run(directory, std::move(argv_8));
  if (r.code != 0) co_return std::string();
  co_return r.out;
}

}  // namespace lk::git
