#include "markdown_budget.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace larkspan {

namespace {

// What one table cell and one row add at the least: "<td></td>\n" and "<tr>\n</tr>\n".
constexpr std::size_t kCellBytes = 10;
constexpr std::size_t kRowBytes = 11;
// A reference label is at most this long.
constexpr std::size_t kMaxLabel = 999;

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

bool is_blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The number of cells of a table's delimiter row ("| --- | :-: |"), or 0 when it is not one.
std::size_t delimiter_row_cells(std::string_view line) {
  bool pipe = false, dash = false;
  for (char c : line) {
    if (c == '|') pipe = true;
    else if (c == '-') dash = true;
    else if (c != ':' && c != ' ' && c != '\t') return 0;
  }
  if (!pipe || !dash) return 0;
  std::size_t cells = 0;
  bool in_cell = false;
  for (char c : line) {
    if (c == '|') {
      in_cell = false;
    } else if (c == '-' && !in_cell) {
      in_cell = true;
      ++cells;
    }
  }
  return cells;
}

// Every row of a table has as many cells as its header, however short the row's text: the output
// grows with the header's width times the number of rows. A table runs to the next blank line.
std::size_t table_bytes(const std::vector<std::string_view>& lines) {
  std::size_t bytes = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::size_t columns = delimiter_row_cells(lines[i]);
    if (columns == 0 || is_blank(lines[i - 1])) continue;
    std::size_t rows = 1;
    std::size_t next = i + 1;
    while (next < lines.size() && !is_blank(lines[next])) ++next, ++rows;
    bytes += rows * (columns * kCellBytes + kRowBytes);
    i = next;
  }
  return bytes;
}

// Labels match case-insensitively with inner blanks collapsed; ASCII folding is enough for an
// estimate (a label it misses only makes the estimate smaller).
std::string normalize_label(std::string_view label) {
  std::string out;
  bool blank = false;
  for (char c : label) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// Link reference definitions ("[label]: destination 'title'") and the size of what each use of
// them writes: its line and, for a title or destination on the next line, that line too.
std::unordered_map<std::string, std::size_t> reference_sizes(const std::vector<std::string_view>& lines) {
  std::unordered_map<std::string, std::size_t> sizes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::size_t indent = 0;
    while (indent < line.size() && indent < 4 && line[indent] == ' ') ++indent;
    if (indent > 3 || indent >= line.size() || line[indent] != '[') continue;
    std::size_t close = line.find("]:", indent + 1);
    if (close == std::string_view::npos || close - indent - 1 > kMaxLabel) continue;
    std::size_t size = line.size() - close;
    if (i + 1 < lines.size() && !is_blank(lines[i + 1])) size += lines[i + 1].size();
    std::size_t& known = sizes[normalize_label(line.substr(indent + 1, close - indent - 1))];
    known = std::max(known, size);
  }
  return sizes;
}

// What every bracketed text that names a defined label adds ("[label]", "[text][label]").
std::size_t reference_bytes(std::string_view text, const std::unordered_map<std::string, std::size_t>& sizes) {
  if (sizes.empty()) return 0;
  std::size_t bytes = 0;
  for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
    std::size_t end = text.find_first_of("[]", open + 1);
    if (end == std::string_view::npos) break;
    if (text[end] == '[' || end - open - 1 > kMaxLabel) continue;
    auto it = sizes.find(normalize_label(text.substr(open + 1, end - open - 1)));
    if (it != sizes.end()) bytes += it->second;
  }
  return bytes;
}

// Brackets are matched within one paragraph: every link formed there walks past all the image
// openers still open before it. Paragraphs end at blank lines.
std::size_t bracket_steps(const std::vector<std::string_view>& lines) {
  std::size_t steps = 0, images = 0, closers = 0;
  for (std::string_view line : lines) {
    if (is_blank(line)) {
      steps += images * closers;
      images = closers = 0;
      continue;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ']') ++closers;
      else if (line[i] == '!' && i + 1 < line.size() && line[i + 1] == '[') ++images;
    }
  }
  return steps + images * closers;
}

}  // namespace

std::size_t markdown_output_limit(std::size_t input_bytes) {
  constexpr std::size_t kFloor = 2 * 1024 * 1024;
  return std::max(input_bytes * 20, kFloor);
}

MarkdownCost estimate_markdown_cost(std::string_view markdown) {
  auto lines = lines_of(markdown);
  MarkdownCost cost;
  cost.output_bytes = markdown.size() + table_bytes(lines) + reference_bytes(markdown, reference_sizes(lines));
  cost.bracket_steps = bracket_steps(lines);
  return cost;
}

bool within_markdown_budget(std::string_view markdown) {
  if (markdown.size() > kMarkdownMaxInput) return false;
  MarkdownCost cost = estimate_markdown_cost(markdown);
  return cost.output_bytes <= markdown_output_limit(markdown.size()) &&
         cost.bracket_steps <= kMarkdownMaxBracketSteps;
}

}  // namespace larkspan
