// parse_json_strict: one whole JSON text, no repeated keys, nesting within a limit, nothing but
// blanks after the value.

#include <vector>

#include "platform/json_reader.hpp"

namespace platform {

namespace {

// The library's text without its "[json.exception...] " prefix and without the "last read" part,
// which can hold a whole string of megabytes. A lone UTF-16 surrogate ("\\ud83d" without its other
// half: text cut inside an emoji) gets a plain name.
std::string describe_syntax_error(std::string_view text) {
  if (auto prefix_end = text.find("] "); prefix_end != std::string_view::npos) text.remove_prefix(prefix_end + 2);
  if (text.find("surrogate U+") != std::string_view::npos) {
    auto position_end = text.find(": ");
    std::string where(position_end == std::string_view::npos ? "" : text.substr(0, position_end));
    return (where.empty() ? "" : where + ": ") + "a string holds a lone UTF-16 surrogate (half of a character)";
  }
  if (auto last_read = text.find("; last read:"); last_read != std::string_view::npos) text = text.substr(0, last_read);
  return std::string(text);
}

// Builds the document as nlohmann's own DOM parser does, but stops at the first key that an
// object repeats (nlohmann would silently keep the last value) and at the first container deeper
// than the limit: the document is built without recursion, but copying, writing or destroying a
// value of unbounded depth would recurse once per level.
class StrictDomBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit StrictDomBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  Json result;
  std::optional<std::string> duplicate_key;
  std::optional<std::string> syntax_error;
  bool too_deep = false;
  // The top-level value was complete when the parser failed: what follows it is the fault.
  bool failed_after_value = false;

  bool null() override { return add(Json(nullptr)); }
  bool boolean(bool value) override { return add(Json(value)); }
  bool number_integer(number_integer_t value) override { return add(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
  bool string(string_t& value) override { return add(Json(std::move(value))); }
  bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    keys_.back() = name;
    if (open_.back()->contains(name)) {
      duplicate_key = name;
      return false;
    }
    pending_key_ = std::move(name);
    return true;
  }

  // The key being read in each open object, outermost first ("" in an array).
  const std::vector<std::string>& keys() const { return keys_; }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    failed_after_value = complete_;
    syntax_error = describe_syntax_error(error.what());
    return false;
  }

 private:
  // Places a value in the innermost open container (or as the result) and returns where it is.
  Json* place(Json value) {
    if (open_.empty()) {
      result = std::move(value);
      return &result;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    return &(parent[pending_key_] = std::move(value));
  }
  bool add(Json value) {
    place(std::move(value));
    if (open_.empty()) complete_ = true;
    return true;
  }
  bool open(Json container) {
    if (open_.size() >= max_depth_) {
      too_deep = true;
      return false;
    }
    open_.push_back(place(std::move(container)));
    keys_.emplace_back();
    return true;
  }
  bool close() {
    open_.pop_back();
    keys_.pop_back();
    if (open_.empty()) complete_ = true;
    return true;
  }

  // Pointers stay valid: a container only grows while it is the innermost open one.
  std::vector<Json*> open_;
  std::vector<std::string> keys_;
  std::string pending_key_;
  std::size_t max_depth_;
  bool complete_ = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}

std::size_t skip_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// `at` is on an opening quote; returns the index after the closing one.
std::size_t end_of_string(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\') ++at;
    else if (text[at] == '"') return at + 1;
  }
  return text.size();
}

std::size_t end_of_number(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0') ++at;
  else at = skip_digits(text, at);
  if (at + 1 < text.size() && text[at] == '.' && text[at + 1] >= '0' && text[at + 1] <= '9')
    at = skip_digits(text, at + 1);
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9')
      at = skip_digits(text, exponent);
  }
  return at;
}

// The end of the first value of a text whose first value the parser has already accepted.
std::size_t end_of_first_value(std::string_view text) {
  std::size_t at = skip_blanks(text, 0);
  if (at >= text.size()) return at;
  switch (text[at]) {
    case '"': return end_of_string(text, at);
    case 't':
    case 'n': return at + 4;
    case 'f': return at + 5;
    case '{':
    case '[': {
      int depth = 0;
      while (at < text.size()) {
        char c = text[at];
        if (c == '"') {
          at = end_of_string(text, at);
          continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return at + 1;
        ++at;
      }
      return at;
    }
    default: return end_of_number(text, at);
  }
}

std::string position_text(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i <= offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace

Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth, JsonFault* fault) {
  StrictDomBuilder builder(max_depth);
  bool parsed = Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true);
  if (parsed) return std::move(builder.result);
  if (fault) {
    fault->where = builder.keys();
    fault->partial = std::move(builder.result);
  }
  if (builder.too_deep) return fail("nesting deeper than " + std::to_string(max_depth) + " levels");
  if (builder.duplicate_key) return fail("duplicate field `" + *builder.duplicate_key + "`");
  if (builder.failed_after_value) {
    std::size_t trailing = skip_blanks(text, end_of_first_value(text));
    return fail("trailing characters at " + position_text(text, trailing));
  }
  return fail(builder.syntax_error.value_or("invalid JSON text"));
}

}  // namespace platform
