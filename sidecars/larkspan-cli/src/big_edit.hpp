// The text of the `bigedit N` script: a large generated source file and an edit of N of its lines,
// for exercising the review and the edit tool's view on big changes.
#pragma once

#include <string>

namespace lk {

inline constexpr long long kBigEditFileLines = 20000;

// The generated 20,000-line file, the same on every call.
std::string big_edit_file();

// `text` with `changes` of its lines (clamped to 1..its line count) edited, spread evenly
// over the file; every other line is kept byte for byte.
std::string big_edit_change(const std::string& text, long long changes);

}  // namespace lk
