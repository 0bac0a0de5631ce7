// parse_markdown throughput on a corpus of agent messages, side by side with the `marked`
// package rendering the same corpus in Node: five interleaved samples of a second per side, their
// median and range. Then hostile inputs (bombs.hpp): the time and output size of each.
//   markdown_bench [path to marked_bench.mjs] [--samples N]
//   markdown_bench --messages   (prints one corpus message of each size the in-page figure uses)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bombs.hpp"
#include "corpus.hpp"
#include "markdown.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Escapes quotes, backslashes and newlines only, which is enough because the generated messages
// hold no other control characters.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += std::string("\\") + c;
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out + "\"";
}

// Takes a copy because it sorts, and needs at least one value. {3, 1, 2} gives 2; {1, 2, 3, 4}
// gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The Node side as a child that answers one line per request.
class MarkedChild {
 public:
  // True means that the pipes, the process and both streams exist, not that node is running: a
  // failed exec happens later, in the child, which then ends with status 127.
  bool start(const std::string& script, const std::string& corpus_file) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    // The child puts its pipe ends on stdin and stdout before exec. It leaves by _exit so that it
    // neither flushes stdio buffers copied from the parent nor runs its exit handlers.
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::close(to_child[1]);
      ::close(from_child[0]);
      ::execlp("node", "node", script.c_str(), corpus_file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    // The parent has closed its copies of the child's ends by now; holding the write end of
    // from_child would keep fgets from ever seeing end of file after the child dies.
    in_ = ::fdopen(to_child[1], "w");
    out_ = ::fdopen(from_child[0], "r");
    return in_ && out_;
  }
  // Returns the reply with its newline, at most 255 characters, or an empty string at end of file.
  std::string ask(const std::string& line) {
    std::fprintf(in_, "%s\n", line.c_str());
    // Output to a pipe is buffered in full, so without the flush both sides could wait for each
    // other.
    std::fflush(in_);
    char buffer[256];
    if (!std::fgets(buffer, sizeof buffer, out_)) return {};
    return buffer;
  }
  // Closing the child's stdin comes before waitpid: the other way round, a child still reading
  // requests would never end and the wait would hang.
  ~MarkedChild() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// Parses the whole corpus until the time is up, at least once, and divides by the time really
// taken: 50 rounds of 4 MB in 1.02 s give about 196 MB/s.
double sample_ours(const std::vector<std::string>& messages, std::size_t bytes, double seconds) {
  int rounds = 0;
  // Adding up and testing the output sizes keeps the compiler from dropping the parsing as unused
  // work.
  std::size_t sink = 0;
  auto start = std::chrono::steady_clock::now();
  do {
    for (const auto& m : messages) sink += larkspan::parse_markdown(m).size();
    ++rounds;
  } while (seconds_since(start) < seconds);
  if (sink == 0) std::printf("(no output)\n");
  return static_cast<double>(bytes) * rounds / seconds_since(start) / 1e6;
}

void print_messages() {
  std::printf("{");
  int seed = 0;
  const std::size_t sizes[] = {400, 2000, 20000, 200000};
  // Prints one JSON object keyed by size; the seeds are 7, 14, 21 and 28, so the messages start at
  // different blocks.
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    std::printf("%s\"%zu\":%s", i ? "," : "", sizes[i], json_string(bench::message_of_size(sizes[i], seed += 7)).c_str());
  std::printf("}\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string script = "bench/markdown/marked_bench.mjs";
  int samples = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--messages") == 0) {
      print_messages();
      return 0;
    }
    // atoi gives 0 for text that is no number, and max lifts that to 1, so the medians below have
    // a value to work on.
    if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) samples = std::max(1, std::atoi(argv[++i]));
    else script = argv[i];
  }
  auto messages = bench::corpus();
  std::size_t bytes = 0;
  for (const auto& m : messages) bytes += m.size();
  std::printf("corpus: %zu messages, %.2f MB (largest 1 MB)\n", messages.size(), bytes / 1e6);
  // An untimed pass, so that the first sample does not pay for cold caches and first allocations.
  for (const auto& m : messages) larkspan::parse_markdown(m);

  bool have_marked = std::filesystem::exists(script);
  auto corpus_file = std::filesystem::temp_directory_path() / ("larkspan-markdown-corpus-" + std::to_string(::getpid()) + ".json");
  MarkedChild marked;
  if (have_marked) {
    std::ofstream out(corpus_file);
    out << "[";
    for (std::size_t i = 0; i < messages.size(); ++i) out << (i ? "," : "") << json_string(messages[i]);
    out << "]";
    // Closed before the child starts, since text still in the buffer would be missing from the
    // file it is given.
    out.close();
    have_marked = marked.start(script, corpus_file.string());
  }

  // Interleaved, the order alternating, so that a change in the machine's load falls on both sides.
  std::vector<double> ours, theirs, ratios;
  for (int i = 0; i < samples; ++i) {
    double mine = 0, other = 0;
    auto take_marked = [&] {
      if (!have_marked) return;
      // An empty or unreadable reply becomes 0, which the check below treats as no sample.
      other = std::atof(marked.ask("sample 1").c_str());
    };
    // Round 0 runs parse_markdown first, round 1 marked first, and so on.
    if (i % 2) take_marked();
    mine = sample_ours(messages, bytes, 1.0);
    if (i % 2 == 0) take_marked();
    ours.push_back(mine);
    if (other > 0) {
      theirs.push_back(other);
      ratios.push_back(mine / other);
    }
  }
  auto range = [](const std::vector<double>& v) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f (%.1f–%.1f)", median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return std::string(text);
  };
  std::printf("%d interleaved samples of 1 s per side: median (min–max)\n", samples);
  std::printf("parse_markdown: %s MB/s\n", range(ours).c_str());
  // One missing reply is enough to make the counts differ, and then the whole comparison is
  // reported as skipped.
  if (theirs.size() == ours.size()) {
    std::printf("marked (Node): %s MB/s\n", range(theirs).c_str());
    // The main figure divides the two medians; the range comes from the ratios within single
    // rounds, where both sides ran next to each other.
    std::printf("ratio parse_markdown / marked: %.2f (pairs %.2f–%.2f)\n", median(ours) / median(theirs),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
  } else {
    std::printf("marked: skipped (no %s, or node failed)\n", script.c_str());
  }

  std::printf("hostile inputs: time and output of one conversion (marked beside)\n");
  for (const auto& [name, text] : bench::bombs()) {
    auto start = std::chrono::steady_clock::now();
    std::string html = larkspan::parse_markdown(text);
    double ms = seconds_since(start) * 1000;
    std::printf("  %-16s %7.1f KB in: parse_markdown %8.1f ms, %9.1f KB out (%.0f×)", name.c_str(), text.size() / 1e3, ms,
                html.size() / 1e3, static_cast<double>(html.size()) / text.size());
    if (have_marked) {
      // Requests are single lines and these texts contain newlines, so the text travels in a file.
      // The temporary stream closes at the end of its statement, before the request is sent.
      auto file = std::filesystem::temp_directory_path() / ("larkspan-markdown-bomb-" + std::to_string(::getpid()));
      std::ofstream(file) << text;
      double their_ms = 0, their_bytes = 0;
      // Expects milliseconds, then bytes; a value that cannot be read stays 0.
      std::sscanf(marked.ask("bomb " + file.string()).c_str(), "%lf %lf", &their_ms, &their_bytes);
      std::filesystem::remove(file);
      std::printf("; marked %8.1f ms, %9.1f KB out", their_ms, their_bytes / 1e3);
    }
    std::printf("\n");
  }
  // Does no harm when the script was not found and the file never written: remove just returns
  // false.
  std::filesystem::remove(corpus_file);
  return 0;
}
