// The typed JSON readers: their error texts reach the page verbatim, so the texts are checked
// exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/json_reader.hpp"

namespace {

using platform::Json;

// One row of the type error table. The expected wording is passed in ready-made and copied as it
// stands, so the row brings its own article: "a string", but plain "u32".
struct TypeErrorCase {
  Json value;
  std::string expected;
  std::string message;
};

TEST(JsonReaderTest, TypeErrorsDescribeTheValueFound) {
  const TypeErrorCase cases[] = {
      {Json(5), "a string", "invalid type: integer `5`, expected a string"},
      {Json(-7), "a string", "invalid type: integer `-7`, expected a string"},
      {Json("x"), "a boolean", "invalid type: string \"x\", expected a boolean"},
      {Json("say \"hi\"\n\\"), "a boolean", "invalid type: string \"say \\\"hi\\\"\\n\\\\\", expected a boolean"},
      {Json(nullptr), "a string", "invalid type: null, expected a string"},
      {Json::object(), "a string", "invalid type: map, expected a string"},
      {Json::array(), "a string", "invalid type: sequence, expected a string"},
      {Json(true), "a string", "invalid type: boolean `true`, expected a string"},
      {Json(1.5), "u32", "invalid type: floating point `1.5`, expected u32"},
      {Json(1.0), "u32", "invalid type: floating point `1.0`, expected u32"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::invalid_type(c.value, c.expected).message, c.message) << c.value.dump();
  }
}

// Takes the same wording through read_json, which derives the expected text from its template
// type: std::string gives "a string" and bool gives "a boolean".
TEST(JsonReaderTest, ScalarReadersRejectOtherTypes) {
  EXPECT_EQ(platform::read_json<std::string>(Json(5)).error(), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(platform::read_json<bool>(Json("x")).error(), "invalid type: string \"x\", expected a boolean");
  EXPECT_EQ(*platform::read_json<std::string>(Json("ok")), "ok");
  // Two layers are at work: null is accepted, so the outer result holds a value, and the star
  // yields the inner optional, which is empty.
  EXPECT_FALSE(*platform::read_json<std::optional<std::string>>(Json(nullptr)));
}

// The joining depends on the number of names: one stands alone, two are joined by "or", and three
// become a comma list after "one of".
TEST(JsonReaderTest, UnknownVariantListsTheNames) {
  EXPECT_EQ(platform::unknown_variant("x", platform::expected_variants({"a"})).message,
            "unknown variant `x`, expected `a`");
  EXPECT_EQ(platform::unknown_variant("x", platform::expected_variants({"a", "b"})).message,
            "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(platform::unknown_variant("x", platform::expected_variants({"a", "b", "c"})).message,
            "unknown variant `x`, expected one of `a`, `b`, `c`");
}

// The number is given as text and goes through the strict parser first, so its kind (unsigned,
// signed or floating point) is the one the parser picks and not one fixed by a C++ literal.
struct NumberCase {
  std::string text;
  std::string error;  // empty: accepted
  // Left at 0 in the rows that carry an error, where it is not looked at.
  std::uint64_t value = 0;
};

// Refusals come in two families. A whole number outside 0 to 4294967295 is an "invalid value",
// while a float or a string is an "invalid type". 1e3 falls into the second family although it
// equals 1000: a number written with an exponent is parsed as a float, and it is printed as
// `1000.0`.
TEST(JsonReaderTest, UnsignedThirtyTwoBitNumbers) {
  const NumberCase cases[] = {
      {"0", "", 0},
      {"70000", "", 70000},
      {"4294967295", "", 4294967295u},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"1.5", "invalid type: floating point `1.5`, expected u32"},
      {"1e3", "invalid type: floating point `1000.0`, expected u32"},
      {"\"5\"", "invalid type: string \"5\", expected u32"},
  };
  for (const auto& c : cases) {
    auto json = platform::parse_json_strict(c.text);
    // The streamed text is evaluated only when the check fails, so error() is not asked of a
    // result that holds a value. An ASSERT is needed because the next line dereferences json.
    ASSERT_TRUE(json) << c.text << ": " << json.error();
    auto read = platform::read_json<std::uint32_t>(*json);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << c.text << ": " << read.error();
      EXPECT_EQ(*read, c.value) << c.text;
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error(), c.error) << c.text;
    }
  }
}

// Tries values just past a limit: -2147483649 is one below the i32 range, 2147483648 one above it
// and 65536 one above u16. Json stores whole numbers as signed or unsigned, and the rows use both,
// so the range check has to work from either form.
TEST(JsonReaderTest, SignedRangesAreChecked) {
  EXPECT_EQ(platform::read_json<std::int32_t>(Json(-2147483648LL)).value(), INT32_MIN);
  EXPECT_EQ(platform::read_json<std::int32_t>(Json(-2147483649LL)).error(),
            "invalid value: integer `-2147483649`, expected i32");
  EXPECT_EQ(platform::read_json<std::int32_t>(Json(2147483648ULL)).error(),
            "invalid value: integer `2147483648`, expected i32");
  // A plain cast to int64 would turn this value into -1, so the range has to be checked before
  // converting.
  EXPECT_EQ(platform::read_json<std::int64_t>(Json(UINT64_MAX)).error(),
            "invalid value: integer `18446744073709551615`, expected i64");
  EXPECT_EQ(platform::read_json<std::uint16_t>(Json(65536)).error(),
            "invalid value: integer `65536`, expected u16");
}

struct StrictCase {
  std::string text;
  std::string error;  // empty: accepted
};

TEST(JsonReaderTest, StrictParseTakesOneWholeValue) {
  const StrictCase cases[] = {
      {"{\"a\":1}", ""},
      {" \t\r\n{\"a\":[1,{\"b\":2}]} \t\r\n", ""},
      {"null\n", ""},
      {"null x", "trailing characters at line 1 column 6"},
      {"nullx", "trailing characters at line 1 column 5"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"5x", "trailing characters at line 1 column 2"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"{\"a\":\"}{\"} ]", "trailing characters at line 1 column 12"},
      {"\"a\"\n\n  x", "trailing characters at line 3 column 3"},
      // Only blanks, tabs, CR and LF may follow; a form feed may not.
      {"null\f", "trailing characters at line 1 column 5"},
      {"{\"a\":1,\"a\":2}", "duplicate field `a`"},
      {"{\"outer\":{\"k\":1,\"k\":null}}", "duplicate field `k`"},
      {"[{\"k\":1},{\"k\":2}]", ""},
      {"{\"k\":{\"k\":1}}", ""},
  };
  for (const auto& c : cases) {
    auto parsed = platform::parse_json_strict(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(parsed) << c.text << ": " << parsed.error();
    } else {
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
  }
}

TEST(JsonReaderTest, StrictParseReportsSyntaxErrorsWithoutTheLibraryPrefix) {
  // These texts go wrong inside the value itself, so the "trailing characters" message, meant for
  // input after a complete value, would mislead. The rest of the wording is left open.
  for (std::string text : {"", "{", "{\"a\":}", "nul", "[1,]"}) {
    auto parsed = platform::parse_json_strict(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().find("trailing"), std::string::npos) << text;
    EXPECT_EQ(parsed.error().find("[json.exception"), std::string::npos) << parsed.error();
  }
}

// 4294967296 is 2^32, the first number that 32 bits cannot hold. 18446744073709551615 is 2^64 - 1,
// which a detour through double would round.
TEST(JsonReaderTest, StrictParseKeepsLargeIntegersExact) {
  auto parsed = platform::parse_json_strict("4294967296");
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(parsed->is_number_unsigned());
  EXPECT_EQ(parsed->get<std::uint64_t>(), 4294967296u);

  auto largest = platform::parse_json_strict("{\"n\":18446744073709551615}");
  ASSERT_TRUE(largest);
  EXPECT_EQ((*largest)["n"].get<std::uint64_t>(), UINT64_MAX);
}

// A row fills either error or name: the refusal text, or the variant name that must come back.
struct VariantCase {
  Json value;
  std::string error;  // empty: accepted
  std::string name;
};

// A variant without data may come as its bare name or as an object with that name as its single
// key and null as the value. Names are compared with case, so "Wayland" is unknown. An object with
// no key or with two is refused even when both names are known, and a value other than null under
// a known name is reported as "expected unit".
TEST(JsonReaderTest, UnitVariantsAsStringOrSingleKeyObject) {
  // The library turns a braced list of pairs that each start with a string into an object, so
  // Json{{"auto", nullptr}} is a map with one key and not an array.
  const VariantCase cases[] = {
      {Json("wayland"), "", "wayland"},
      {Json{{"auto", nullptr}}, "", "auto"},
      {Json("Wayland"), "unknown variant `Wayland`, expected `wayland` or `auto`"},
      {Json("x11"), "unknown variant `x11`, expected `wayland` or `auto`"},
      {Json{{"x11", nullptr}}, "unknown variant `x11`, expected `wayland` or `auto`"},
      {Json{{"auto", 1}}, "invalid type: integer `1`, expected unit"},
      {Json::object(), "invalid value: map, expected map with a single key"},
      {Json{{"auto", nullptr}, {"wayland", nullptr}}, "invalid value: map, expected map with a single key"},
      {Json(5), "invalid type: integer `5`, expected enum Backend"},
      {Json(nullptr), "invalid type: null, expected enum Backend"},
  };
  for (const auto& c : cases) {
    auto read = platform::read_unit_variant(c.value, "Backend", {"wayland", "auto"});
    if (c.error.empty()) {
      ASSERT_TRUE(read) << c.value.dump() << ": " << read.error();
      EXPECT_EQ(*read, c.name);
    } else {
      ASSERT_FALSE(read) << c.value.dump();
      EXPECT_EQ(read.error(), c.error) << c.value.dump();
    }
  }
}

// EXPECT_DEATH runs the call in a child process, so the abort does not end the test run, and
// matches the text as a regular expression against what the child wrote to stderr. GoogleTest runs
// suites whose names end in DeathTest before the others.
TEST(FatalDeathTest, PrintsTheMessageAndAborts) {
  EXPECT_DEATH(platform::fatal("Event loading-window-complete not found in registry!"),
               "Event loading-window-complete not found in registry!");
}

}  // namespace
