// Small helpers shared by the stand-in's modules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

namespace fs = std::filesystem;

// Milliseconds since the epoch.
std::int64_t now_ms();

std::string percent_decode(std::string_view in, bool plus_as_space = false);
std::string percent_encode(std::string_view in);
std::string to_lower(std::string_view s);
std::string trim(std::string_view s);
std::vector<std::string> split(std::string_view s, char sep);
bool iequals(std::string_view a, std::string_view b);
bool starts_with(std::string_view s, std::string_view prefix);

std::string base64_encode(std::string_view in);
std::optional<std::string> base64_decode(std::string_view in);

// Replaces invalid UTF-8 with U+FFFD. An incomplete sequence at the end is
// kept back in `carry` (when given) so that it can be completed by the next
// chunk of a stream.
std::string sanitize_utf8(std::string_view in, std::string* carry = nullptr);
// The length of valid UTF-8 text in UTF-16 code units: what a page's string of it measures.
std::size_t utf16_length(std::string_view utf8);
bool looks_binary(std::string_view data);

std::optional<std::string> read_file(const fs::path& p, std::size_t limit = SIZE_MAX);
bool write_file(const fs::path& p, std::string_view data);

// Getenv that answers an empty optional for unset variables.
std::optional<std::string> env(const char* name);
std::optional<long long> env_int(const char* name);

// Process resident set size and peak, in KiB, from /proc.
struct MemInfo { long rss_kib = 0; long hwm_kib = 0; };
MemInfo mem_info(int pid = 0);

// Case-insensitive whole-word search.
bool has_word(std::string_view text, std::string_view word);
// The whole number that follows a word ("long 20" -> 20).
std::optional<long long> number_after_word(std::string_view text, std::string_view word);

std::string mime_for_path(const fs::path& p);

}  // namespace lk
