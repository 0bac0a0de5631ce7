/*
 * Completes a comma-separated host list in the environment with the loopback names, keeping the
 * entries already there, in their order, ahead of the added ones.
 */
#include "proxy.hpp"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "utf8.hpp"

namespace larkspan {

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string with_loopback_entries(const char* value) {
  std::string_view current = (value && is_valid_utf8(value)) ? std::string_view(value) : std::string_view();
  std::vector<std::string> entries;
  std::size_t start = 0;
  // The last piece ends at the text's end, which puts `start` one past it and stops the loop.
  // Empty pieces, as after a trailing comma, are dropped.
  while (start <= current.size()) {
    auto comma = current.find(',', start);
    if (comma == std::string_view::npos) comma = current.size();
    auto piece = trim(current.substr(start, comma - start));
    if (!piece.empty()) entries.emplace_back(piece);
    start = comma + 1;
  }
  for (std::string_view loopback : {"127.0.0.1", "localhost", "::1"}) {
    bool present = false;
    for (const auto& entry : entries) present = present || equals_ignoring_ascii_case(entry, loopback);
    if (!present) entries.emplace_back(loopback);
  }
  std::string joined;
  for (const auto& entry : entries) {
    if (!joined.empty()) joined += ',';
    joined += entry;
  }
  return joined;
}

// Call it before other threads start: setenv must not run while another thread reads the
// environment.
void ensure_loopback_no_proxy(const std::string& name) {
  std::string value = with_loopback_entries(std::getenv(name.c_str()));
  if (::setenv(name.c_str(), value.c_str(), 1) != 0)
    platform::fatal("failed to set the environment variable " + name);
}

}  // namespace larkspan
