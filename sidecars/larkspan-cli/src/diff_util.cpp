/*
 * Counts added and removed lines by stripping the common head and tail and matching the middle
 * without regard to order. Moved lines can therefore count as unchanged: "a, b" to "b, a" gives 0
 * and 0.
 */
#include "diff_util.hpp"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace lk {

// The views point into s, which must outlive them. A final newline adds no empty line.
static std::vector<std::string_view> lines_of(const std::string& s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') {
      out.emplace_back(s.data() + start, i - start);
      start = i + 1;
    }
  }
  if (start < s.size()) out.emplace_back(s.data() + start, s.size() - start);
  return out;
}

std::pair<long long, long long> line_changes(const std::string& before, const std::string& after) {
  auto a = lines_of(before), b = lines_of(after);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t ta = a.size(), tb = b.size();
  // Stopping at head keeps a line from being matched twice: from "x, x" to "x" counts one
  // deletion.
  while (ta > head && tb > head && a[ta - 1] == b[tb - 1]) {
    --ta;
    --tb;
  }
  // Within the changed middle, lines present on both sides (as a multiset) count as kept.
  std::unordered_map<std::string_view, long long> count;
  for (std::size_t i = head; i < ta; ++i) ++count[a[i]];
  long long common = 0;
  for (std::size_t i = head; i < tb; ++i) {
    auto it = count.find(b[i]);
    if (it != count.end() && it->second > 0) {
      --it->second;
      ++common;
    }
  }
  long long del = static_cast<long long>(ta - head) - common;
  long long add = static_cast<long long>(tb - head) - common;
  return {add, del};
}

}  // namespace lk
