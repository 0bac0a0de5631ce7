#pragma once
// The cost bounds of Markdown conversion. An agent's message is outside input, and the converter
// spends time or output out of proportion to some inputs: a table whose rows are padded to a wide
// header, link references repeated many times, image openers that every later link walks past.
// These estimates read the text once, before the converter runs. Safe from any thread.

#include <cstddef>
#include <string_view>

namespace larkspan {

// Input above this is never converted.
inline constexpr std::size_t kMarkdownMaxInput = std::size_t{1} << 20;
// Steps of the converter's bracket matching allowed (about 0.1 s).
inline constexpr std::size_t kMarkdownMaxBracketSteps = 25'000'000;

// The most output allowed for an input of this size: 20 times the input, and at least 2 MiB.
std::size_t markdown_output_limit(std::size_t input_bytes);

struct MarkdownCost {
  // An estimate of the HTML's size that counts padded table cells and expanded references.
  std::size_t output_bytes = 0;
  // Image openers times closing brackets, paragraph by paragraph: what bracket matching may walk.
  std::size_t bracket_steps = 0;
};

MarkdownCost estimate_markdown_cost(std::string_view markdown);

// Whether `markdown` may be converted: within the input limit and within both estimates.
bool within_markdown_budget(std::string_view markdown);

}  // namespace larkspan
