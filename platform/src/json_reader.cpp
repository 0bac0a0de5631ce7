/*
 * Reads integers and enum names out of parsed JSON and words the errors for values that don't fit.
 * The readers check the kind of value first and its range or name second, so a wrong kind gives
 * invalid_type and a number out of range gives invalid_value. Both messages quote the offending
 * value through describe_json_value.
 */
#include "platform/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace platform {

namespace {

// Shortest text that reads back as the same number, always with a decimal point.
std::string float_text(double value) {
  // Fixed notation writes out every zero, so 1e300 alone takes 301 digits.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
  // A whole number such as 3 comes out as "3" and becomes "3.0", which tells it from an integer.
  // The letters in the set keep "inf" and "nan" as they are.
  if (text.find_first_of(".ein") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// Text as a debug literal: quoted, with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  // Unsigned matters here: as signed chars, UTF-8 bytes from 0x80 up would be negative, pass the
  // test for c < 0x20 and be escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}


std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Kept apart from the signed case so that values above the int64 maximum don't print as
    // negative.
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case Json::value_t::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Json::value_t::object: return "map";
    case Json::value_t::array: return "sequence";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: break;
  }
  return "discarded value";
}

// For the number 5 and expected "a string" this gives: invalid type: integer `5`, expected a
// string.
Error invalid_type(const Json& got, std::string_view expected) {
  return fail("invalid type: " + describe_json_value(got) + ", expected " + std::string(expected));
}

Error invalid_value(const Json& got, std::string_view expected) {
  return fail("invalid value: " + describe_json_value(got) + ", expected " + std::string(expected));
}

// Names a and b give "`a` or `b`"; adding c gives "one of `a`, `b`, `c`". No names give an empty
// text, which unknown_variant words as "there are no variants".
std::string expected_variants(const std::vector<std::string_view>& names) {
  auto ticked = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  switch (names.size()) {
    case 0: return "";
    case 1: return ticked(names[0]);
    case 2: return ticked(names[0]) + " or " + ticked(names[1]);
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + ticked(names[i]);
      return out;
    }
  }
}

Error unknown_variant(std::string_view name, std::string_view expected_list) {
  std::string message = "unknown variant `" + std::string(name) + "`, ";
  if (expected_list.empty()) return fail(message + "there are no variants");
  return fail(message + "expected " + std::string(expected_list));
}

Result<std::int64_t> read_integer(const Json& value, std::string_view type_name, std::int64_t min,
                                  std::uint64_t max) {
  // This test has to come first, because is_number_integer is also true for unsigned values and
  // reading 2^63 as int64 would turn it negative.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    // The result is an int64, so its maximum is a second ceiling even when max is larger.
    if (number > max || number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return invalid_value(value, type_name);
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    // The cast runs only for positive numbers, since -1 as uint64 would exceed any smaller max.
    // With min -128 and max 127, -129 stops at the first test.
    if (number < min || (number > 0 && static_cast<std::uint64_t>(number) > max))
      return invalid_value(value, type_name);
    return number;
  }
  return invalid_type(value, type_name);
}

Result<std::uint64_t> read_unsigned(const Json& value, std::string_view type_name,
                                    std::uint64_t max) {
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > max) return invalid_value(value, type_name);
    return number;
  }
  // Parsed text stores non-negative integers as unsigned, so this branch serves negative numbers
  // and values built from signed C++ integers. A negative one is the right kind but out of range,
  // hence invalid_value.
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    if (number < 0 || static_cast<std::uint64_t>(number) > max) return invalid_value(value, type_name);
    return static_cast<std::uint64_t>(number);
  }
  return invalid_type(value, type_name);
}

// A variant without data may be written as "name" or as {"name": null}; both return the bare name.
// The type_name appears only in the error for other kinds of value.
Result<std::string> read_unit_variant(const Json& value, std::string_view type_name,
                                      const std::vector<std::string_view>& names) {
  auto known = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    if (!known(name)) return unknown_variant(name, expected_variants(names));
    return name;
  }
  if (value.is_object()) {
    // This also turns away the empty map, so begin() below always points at an entry.
    if (value.size() != 1) return invalid_value(value, "map with a single key");
    auto entry = value.begin();
    if (!known(entry.key())) return unknown_variant(entry.key(), expected_variants(names));
    // The name is checked before its content, so {"x": 1} with an unknown x reports the variant,
    // while a known x reports: invalid type: integer `1`, expected unit.
    if (!entry.value().is_null()) return invalid_type(entry.value(), "unit");
    return entry.key();
  }
  return invalid_type(value, "enum " + std::string(type_name));
}

}  // namespace platform
