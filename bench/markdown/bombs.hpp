#pragma once
// Hostile Markdown: small inputs whose rendering costs far more than their size, as an agent's
// message may quote them from a web page, a file or a tool's output.

#include <string>
#include <utility>
#include <vector>

namespace bench {

// A 5 KB table: a header of 750 columns and 1,000 one-cell rows, each padded to the header's width.
inline std::string wide_table() {
  std::string text;
  for (int i = 0; i < 750; ++i) text += "|a";
  text += "|\n";
  for (int i = 0; i < 750; ++i) text += "|-";
  text += "|\n";
  for (int i = 0; i < 1000; ++i) text += "x\n";
  return text;
}

// 22 KB of link reference definitions (one long address), each used many times.
inline std::string reference_links() {
  std::string text = "[r]: https://example.com/" + std::string(22000, 'a') + "\n\n";
  for (int i = 0; i < 500; ++i) text += "[r] ";
  return text + "\n";
}

// 120 KB of image-link brackets that never close.
inline std::string unclosed_brackets() {
  std::string text;
  while (text.size() < 120000) text += "![[";
  return text;
}

inline std::vector<std::pair<std::string, std::string>> bombs() {
  return {{"wide table", wide_table()}, {"reference links", reference_links()}, {"unclosed ![", unclosed_brackets()}};
}

}  // namespace bench
