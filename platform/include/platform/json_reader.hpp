#pragma once
// Typed readers for JSON values. Their error texts follow one fixed form ("invalid type: ...,
// expected ...", "unknown variant ...", "duplicate field ...", "trailing characters"), because the
// page sees them verbatim inside "invalid args `key` for command `name`: ..." rejections.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"

namespace platform {

// Objects keep their keys in insertion order: the shell writes its types with a fixed key order.
using Json = nlohmann::ordered_json;

// Text as a debug literal: quoted, with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text);

// "integer `5`", "string \"x\"", "null", "map", "sequence", ... as the reader errors name them.
std::string describe_json_value(const Json& value);
Error invalid_type(const Json& got, std::string_view expected);
Error unknown_variant(std::string_view name, std::string_view expected_list);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`": the expected list of an unknown-variant error.
std::string expected_variants(const std::vector<std::string_view>& names);
// "invalid value: integer `-1`, expected u32": the right JSON type, but a value outside the type.
Error invalid_value(const Json& got, std::string_view expected);

// The deepest nesting of arrays and objects read from outside: a value crossing from the page or
// from another process, a file. Deeper values would cost a stack frame per level wherever they are
// copied, written or destroyed.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Where a text failed to parse: what was read before the fault, and the key being read in each
// open object, outermost first ("" inside an array).
struct JsonFault {
  Json partial;
  std::vector<std::string> where;
};

// Parses a whole text as one JSON value: anything but blanks after it is "trailing characters",
// an object that repeats a key fails with "duplicate field `key`", nesting deeper than
// `max_depth` with "nesting deeper than N levels", and a lone UTF-16 surrogate in a string
// with "a string holds a lone UTF-16 surrogate ...": nothing is silently replaced.
Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth = kMaxJsonDepth,
                               JsonFault* fault = nullptr);

template <class T>
struct JsonReader;  // static Result<T> read(const Json&)

template <class T>
Result<T> read_json(const Json& value) {
  return JsonReader<T>::read(value);
}

template <>
struct JsonReader<Json> {
  static Result<Json> read(const Json& value) { return value; }
};

template <>
struct JsonReader<std::string> {
  static Result<std::string> read(const Json& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return value.get<std::string>();
  }
};

template <>
struct JsonReader<bool> {
  static Result<bool> read(const Json& value) {
    if (!value.is_boolean()) return invalid_type(value, "a boolean");
    return value.get<bool>();
  }
};

template <>
struct JsonReader<double> {
  static Result<double> read(const Json& value) {
    if (!value.is_number()) return invalid_type(value, "f64");
    return value.get<double>();
  }
};

// Integers: the value must be a whole number inside the type's range.
Result<std::int64_t> read_integer(const Json& value, std::string_view type_name, std::int64_t min,
                                  std::uint64_t max);
Result<std::uint64_t> read_unsigned(const Json& value, std::string_view type_name,
                                    std::uint64_t max);

template <>
struct JsonReader<std::int64_t> {
  static Result<std::int64_t> read(const Json& value) {
    return read_integer(value, "i64", std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max());
  }
};
template <>
struct JsonReader<std::int32_t> {
  static Result<std::int32_t> read(const Json& value) {
    auto r = read_integer(value, "i32", std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max());
    if (!r) return std::move(r).take_error();
    return static_cast<std::int32_t>(*r);
  }
};
template <>
struct JsonReader<std::uint64_t> {
  static Result<std::uint64_t> read(const Json& value) {
    return read_unsigned(value, "u64", std::numeric_limits<std::uint64_t>::max());
  }
};
template <>
struct JsonReader<std::uint32_t> {
  static Result<std::uint32_t> read(const Json& value) {
    auto r = read_unsigned(value, "u32", std::numeric_limits<std::uint32_t>::max());
    if (!r) return std::move(r).take_error();
    return static_cast<std::uint32_t>(*r);
  }
};
template <>
struct JsonReader<std::uint16_t> {
  static Result<std::uint16_t> read(const Json& value) {
    auto r = read_unsigned(value, "u16", std::numeric_limits<std::uint16_t>::max());
    if (!r) return std::move(r).take_error();
    return static_cast<std::uint16_t>(*r);
  }
};

template <class T>
struct JsonReader<std::optional<T>> {
  static Result<std::optional<T>> read(const Json& value) {
    if (value.is_null()) return std::optional<T>{};
    auto inner = read_json<T>(value);
    if (!inner) return std::move(inner).take_error();
    return std::optional<T>{std::move(*inner)};
  }
};

template <class T>
struct JsonReader<std::vector<T>> {
  static Result<std::vector<T>> read(const Json& value) {
    if (!value.is_array()) return invalid_type(value, "a sequence");
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& item : value) {
      auto r = read_json<T>(item);
      if (!r) return std::move(r).take_error();
      out.push_back(std::move(*r));
    }
    return out;
  }
};

// Reads a unit enumeration written as a bare string, or as an object with exactly one key that
// names a variant and holds null. `names` lists the accepted variant names in order.
Result<std::string> read_unit_variant(const Json& value, std::string_view type_name,
                                      const std::vector<std::string_view>& names);

}  // namespace platform
