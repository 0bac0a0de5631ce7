// Line counts of a change between two texts.
#pragma once

#include <string>
#include <utility>

namespace lk {

// (additions, deletions) by lines, comparing after the common head and tail.
std::pair<long long, long long> line_changes(const std::string& before, const std::string& after);

}  // namespace lk
