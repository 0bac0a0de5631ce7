// parse_markdown throughput on a corpus of agent messages, side by side with the `marked`
// package rendering the same corpus in Node, in one run. Prints both figures and their ratio.
//   markdown_bench [path to marked_bench.mjs]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "corpus.hpp"
#include "markdown.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  auto messages = bench::corpus();
  std::size_t bytes = 0;
  for (const auto& m : messages) bytes += m.size();

  // Warm up, then repeat for about two seconds.
  for (const auto& m : messages) larkspan::parse_markdown(m);
  int rounds = 0;
  std::size_t sink = 0;
  auto start = std::chrono::steady_clock::now();
  do {
    for (const auto& m : messages) sink += larkspan::parse_markdown(m).size();
    ++rounds;
  } while (seconds_since(start) < 2.0);
  double ours = static_cast<double>(bytes) * rounds / seconds_since(start) / 1e6;
  std::printf("corpus: %zu messages, %.2f MB (largest 1 MB)\n", messages.size(), bytes / 1e6);
  std::printf("parse_markdown: %.1f MB/s (%d rounds, %zu bytes of HTML per round)\n", ours, rounds, sink / rounds);

  std::string script = argc > 1 ? argv[1] : "bench/markdown/marked_bench.mjs";
  if (!std::filesystem::exists(script)) {
    std::printf("marked: skipped (no %s)\n", script.c_str());
    return 0;
  }
  auto corpus_file = std::filesystem::temp_directory_path() / "larkspan-markdown-corpus.json";
  {
    std::ofstream out(corpus_file);
    out << "[";
    for (std::size_t i = 0; i < messages.size(); ++i) {
      out << (i ? "," : "") << "\"";
      for (char c : messages[i]) {
        if (c == '"' || c == '\\') out << '\\' << c;
        else if (c == '\n') out << "\\n";
        else out << c;
      }
      out << "\"";
    }
    out << "]";
  }
  std::string command = "node " + script + " " + corpus_file.string();
  FILE* pipe = ::popen(command.c_str(), "r");
  double theirs = 0;
  if (!pipe || std::fscanf(pipe, "%lf", &theirs) != 1) theirs = 0;
  if (pipe) ::pclose(pipe);
  std::filesystem::remove(corpus_file);
  if (theirs <= 0) {
    std::printf("marked: failed to run (%s)\n", command.c_str());
    return 1;
  }
  std::printf("marked (Node): %.1f MB/s\n", theirs);
  std::printf("ratio parse_markdown / marked: %.2f\n", ours / theirs);
  return 0;
}
