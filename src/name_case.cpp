/*
 * Cuts names into words and joins them again in another case style; both joiners use the same
 * splitter, and any byte that is not an ASCII letter or digit separates words and is dropped.
 */
#include "name_case.hpp"

namespace larkspan {

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_char(char c) { return is_upper(c) || is_lower(c) || is_digit(c); }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowered(std::string word) {
  for (char& c : word) c = to_lower(c);
  return word;
}

}  // namespace

std::vector<std::string> split_name_words(std::string_view name) {
  std::vector<std::string> words;
  std::string current;
  // Skips empty words, so leading or doubled separators leave no trace.
  auto finish_word = [&] {
    if (!current.empty()) words.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (!is_word_char(c)) {
      finish_word();
      continue;
    }
    if (is_upper(c) && !current.empty()) {
      char previous = current.back();
      bool next_is_lower = i + 1 < name.size() && is_lower(name[i + 1]);
      // "userID" splits at "I", which follows a lower-case letter, but not at "D", which ends the
      // capital run: "user", "ID". A digit before a capital also splits.
      if (!is_upper(previous) || next_is_lower) finish_word();
    }
    current += c;
  }
  finish_word();
  return words;
}

std::string lower_camel_case(std::string_view name) {
  std::string out;
  for (const auto& word : split_name_words(name)) {
    std::string lower = lowered(word);
    // Indexing is fine because the splitter returns no empty word.
    if (!out.empty()) lower[0] = to_upper(lower[0]);
    out += lower;
  }
  return out;
}

std::string kebab_case(std::string_view name) {
  std::string out;
  for (const auto& word : split_name_words(name)) {
    if (!out.empty()) out += '-';
    out += lowered(word);
  }
  return out;
}

}  // namespace larkspan
