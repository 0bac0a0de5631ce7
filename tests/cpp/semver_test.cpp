// Semantic versions: the standard's precedence examples, parse failures, and the build-metadata
// tie-break of the total order.
#include <gtest/gtest.h>

#include "semver.hpp"

namespace {

using larkspan::parse_semver;

// A text that does not parse is recorded as a failure, and a default version is returned so that
// the calling test can go on without reading a missing value.
larkspan::SemVer v(const char* text) {
  auto parsed = parse_semver(text);
  EXPECT_TRUE(parsed) << text << ": " << parsed.error();
  return parsed ? *parsed : larkspan::SemVer{};
}

// Compares each neighbouring pair in both directions, so an operator that is right only one way
// round is caught.
TEST(SemVer, OrdersAsTheStandardsPrecedenceExamples) {
  const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                             "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "2.0.0", "2.1.0", "2.1.1"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(v(ascending[i + 1]), v(ascending[i])) << ascending[i + 1] << " > " << ascending[i];
  }
}

// Numeric identifiers compare as numbers, which puts 1.0.0-2 before 1.0.0-10, and they rank below
// those with letters; letters go by character code, A before a. The standard leaves build metadata
// out of precedence, but here it decides once all else is equal: 1.0.0+1 is above 1.0.0, while
// 1.0.0-rc+b stays below it because of its pre-release part.
TEST(SemVer, ComparesTheApplicationVersionCases) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"1.1.52", "1.1.53", -1},        {"1.1.53-beta.1", "1.1.53", -1}, {"1.2.0", "1.1.53", 1},
      {"1.1.53", "1.1.53", 0},         {"1.10.0", "1.9.0", 1},          {"1.0.0-2", "1.0.0-10", -1},
      {"1.0.0-1", "1.0.0-a", -1},      {"1.0.0-A", "1.0.0-a", -1},      {"1.0.0+1", "1.0.0", 1},
      {"1.0.0+1", "1.0.0+a", -1},      {"1.0.0-rc+b", "1.0.0", -1},     {"1.0.0+build.2", "1.0.0+build.10", -1},
  };
  for (const auto& c : cases) {
    auto order = v(c.a) <=> v(c.b);
    // The comparison yields an ordering object and not an int, so it is tested against 0 to get
    // the sign for the table.
    int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
    EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
  }
}

// Each text must survive parsing and printing unchanged. Build metadata keeps its leading zeros,
// as in 1.0.0+001, and 18446744073709551615 is the largest number 64 bits can hold.
TEST(SemVer, ParsesAndPrintsTheStandardForm) {
  for (const char* text : {"0.0.0", "1.1.53", "1.0.0-alpha.1", "1.0.0-x-y.0", "1.0.0+20130313144700",
                           "1.0.0-beta+exp.sha.5114f85", "1.0.0+001", "18446744073709551615.0.0"}) {
    EXPECT_EQ(larkspan::to_string(v(text)), text);
  }
}

// The message names the part being read when the fault was met: "1.1" and "1.1." both run out
// where the patch number is due. A leading zero is refused in a pre-release number, though build
// metadata may have one. The last row is one above the 64-bit limit.
TEST(SemVer, RejectsWhatTheStandardDoesNotAllow) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "empty string, expected a semantic version"},
      {"v1.1.53", "unexpected character 'v' while parsing major version number"},
      {"1.1", "unexpected end of input while parsing patch version number"},
      {"1.1.", "unexpected end of input while parsing patch version number"},
      {"01.1.1", "invalid leading zero in major version number"},
      {"1.1.1-01", "invalid leading zero in pre-release version identifier"},
      {"1.1.1-", "empty identifier segment in pre-release version"},
      {"1.1.1-a..b", "empty identifier segment in pre-release version"},
      {"1.1.1+", "empty identifier segment in build metadata"},
      {"1.1.1 ", "unexpected character ' ' after patch version number"},
      {"1.1.1-a_b", "unexpected character '_' while parsing pre-release version"},
      {"1.1.1.1", "unexpected character '.' after patch version number"},
      {"18446744073709551616.0.0", "value of major version number exceeds the limit"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_semver(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

}  // namespace
