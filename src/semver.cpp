/*
 * Reads semantic versions from text, writes them back and orders them. Parsing moves left to right
 * through three numbers, then an optional pre-release list after "-" and an optional build list
 * after "+"; the first error ends it and is returned as a failed result. Comparison takes the
 * fields in that same order, build metadata included, so two versions that differ only there are
 * not equal.
 */
#include "semver.hpp"

#include <algorithm>

namespace larkspan {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool is_numeric(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

std::string describe(char c) { return std::string("'") + c + "'"; }

// Reads one number of the version core at `pos`.
platform::Result<std::uint64_t> read_number(std::string_view text, std::size_t& pos, const char* what) {
  // Kept for the leading-zero check below, as `pos` moves past the digits for the caller.
  std::size_t start = pos;
  if (pos >= text.size()) return platform::fail(std::string("unexpected end of input while parsing ") + what);
  if (!is_digit(text[pos])) {
    return platform::fail("unexpected character " + describe(text[pos]) + " while parsing " + what);
  }
  std::uint64_t value = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    unsigned digit = static_cast<unsigned>(text[pos] - '0');
    // Tested before multiplying, so the value cannot wrap. With 1844674407370955161 read so far, a
    // 5 still fits and gives the 64-bit maximum; a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return platform::fail(std::string("value of ") + what + " exceeds the limit");
    value = value * 10 + digit;
    ++pos;
  }
  // "0" alone is allowed, "01" is not.
  if (pos - start > 1 && text[start] == '0') {
    return platform::fail(std::string("invalid leading zero in ") + what);
  }
  return value;
}

// Splits at dots and checks each piece: "rc.1" gives "rc" and "1". An empty text, a doubled dot or
// a trailing dot leaves an empty piece and fails.
platform::Result<std::vector<std::string>> read_identifiers(std::string_view text, const char* what,
                                                            bool numbers_without_leading_zero) {
  std::vector<std::string> identifiers;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = text.find('.', start);
    std::string_view piece = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (piece.empty()) return platform::fail(std::string("empty identifier segment in ") + what);
    for (char c : piece) {
      if (!is_identifier_char(c)) {
        return platform::fail("unexpected character " + describe(c) + " while parsing " + what);
      }
    }
    // Set for pre-releases only: "01" fails there but is kept in build metadata. "0" and "01a"
    // pass in both.
    if (numbers_without_leading_zero && is_numeric(piece) && piece.size() > 1 && piece[0] == '0') {
      return platform::fail(std::string("invalid leading zero in ") + what + " identifier");
    }
    identifiers.emplace_back(piece);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return identifiers;
}

// Numbers sort before identifiers with letters or hyphens; two of the latter compare by their
// bytes, so "Beta" comes before "alpha".
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool a_number = is_numeric(a), b_number = is_numeric(b);
  if (a_number && b_number) {
    // Numerically; build metadata may carry leading zeros, so strip them and compare by length.
    auto strip = [](const std::string& s) {
      // A text of zeros only strips to nothing and so sorts below every other number.
      std::size_t first = s.find_first_not_of('0');
      return first == std::string::npos ? std::string_view() : std::string_view(s).substr(first);
    };
    auto x = strip(a), y = strip(b);
    // Without leading zeros the longer number is the larger: "9" is below "10". Nothing is
    // converted, so identifiers of any length compare without overflow.
    if (auto c = x.size() <=> y.size(); c != 0) return c;
    // At equal length, text order is numeric order.
    if (auto c = x.compare(y) <=> 0; c != 0) return c;
    return a.size() <=> b.size();  // "01" and "1": equal value, keep a total order
  }
  if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // When one list begins with the whole of the other, the shorter comes first: "alpha" is below
  // "alpha.1".
  return a.size() <=> b.size();
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ".") + part;
  return out;
}

}  // namespace

platform::Result<SemVer> parse_semver(std::string_view text) {
  if (text.empty()) return platform::fail("empty string, expected a semantic version");
  SemVer version;
  std::size_t pos = 0;
  auto major = read_number(text, pos, "major version number");
  if (!major) return std::move(major).take_error();
  const char* parts[] = {"minor version number", "patch version number"};
  std::uint64_t* fields[] = {&version.minor, &version.patch};
  version.major = *major;
  for (int i = 0; i < 2; ++i) {
    if (pos >= text.size()) return platform::fail(std::string("unexpected end of input while parsing ") + parts[i]);
    if (text[pos] != '.') {
      // Names the number already read, since the missing dot belongs after it.
      return platform::fail("unexpected character " + describe(text[pos]) + " after " +
                            (i == 0 ? "major version number" : "minor version number"));
    }
    ++pos;
    auto number = read_number(text, pos, parts[i]);
    if (!number) return std::move(number).take_error();
    *fields[i] = *number;
  }
  std::string_view rest = text.substr(pos);
  if (rest.empty()) return version;
  if (rest[0] != '-' && rest[0] != '+') {
    return platform::fail("unexpected character " + describe(rest[0]) + " after patch version number");
  }
  // The first "+" ends the pre-release. In "1.2.3-rc.1+5" the rest is "-rc.1+5" with `plus` at 5,
  // so four characters from index 1 give "rc.1". A "-" after the "+" belongs to the build
  // metadata.
  std::size_t plus = rest.find('+');
  if (rest[0] == '-') {
    auto pre = read_identifiers(rest.substr(1, plus == std::string_view::npos ? std::string_view::npos : plus - 1),
                                "pre-release version", true);
    if (!pre) return std::move(pre).take_error();
    version.pre = std::move(*pre);
  }
  if (plus != std::string_view::npos) {
    auto build = read_identifiers(rest.substr(plus + 1), "build metadata", false);
    if (!build) return std::move(build).take_error();
    version.build = std::move(*build);
  }
  return version;
}

std::string to_string(const SemVer& v) {
  std::string out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) out += "-" + joined(v.pre);
  if (!v.build.empty()) out += "+" + joined(v.build);
  return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above its own pre-releases: 1.0.0-rc.1 is below 1.0.0. This has to come before
  // the list comparison, which would put the empty list first.
  if (a.pre.empty() != b.pre.empty()) {
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto c = compare_lists(a.pre, b.pre); c != 0) return c;
  // Here an empty list does come first: 1.0.0 is below 1.0.0+1.
  return compare_lists(a.build, b.build);
}

}  // namespace larkspan
