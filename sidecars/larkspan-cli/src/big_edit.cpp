/*
 * Generates a fixed source text and marks a chosen number of lines in a text by splitting it at
 * '\n', appending to the picked lines and joining them again.
 */
#include "big_edit.hpp"

#include <algorithm>
#include <vector>

namespace lk {

std::string big_edit_file() {
  std::string out;
  out.reserve(static_cast<std::size_t>(kBigEditFileLines) * 56);
  for (long long line = 1; line <= kBigEditFileLines; ++line) {
    if (line % 25 == 1) {
      out += "// Section " + std::to_string(line / 25 + 1) + " of the generated stand-in file\n";
    } else {
      std::string n = std::to_string(line);
      out += "export const value" + n + " = compute(" + n + ", \"item " + n + "\")\n";
    }
  }
  return out;
}

std::string big_edit_change(const std::string& text, long long changes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty()) lines.emplace_back();
  const long long count = static_cast<long long>(lines.size());
  changes = std::clamp<long long>(changes, 1, count);
  // Evenly spread: the k-th change lands on line floor(k * count / changes).
  for (long long k = 0; k < changes; ++k) {
    // With 10 lines and 3 changes the indexes are 0, 3 and 6. As changes never exceeds count, no
    // line is picked twice.
    auto& line = lines[static_cast<std::size_t>(k * count / changes)];
    line += " // edited by bigedit";
  }
  std::string out;
  out.reserve(text.size() + static_cast<std::size_t>(changes) * 21);
  for (const auto& line : lines) {
    out += line;
    out += '\n';
  }
  // The loop ends each line with '\n', so the last one goes when the input had none.
  if (!text.empty() && text.back() != '\n') out.pop_back();
  return out;
}

}  // namespace lk
