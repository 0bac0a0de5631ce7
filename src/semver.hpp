#pragma once
// Semantic versions (Semantic Versioning 2.0.0): strict parsing, the standard text form, and a
// total order: major, minor, patch, then pre-release (a release ranks above its pre-releases;
// identifiers compare numerically when both are numbers, numbers below alphanumerics, otherwise
// in ASCII order, and a shorter list below a longer one that it starts), then build metadata
// compared identifier by identifier in the same way (no metadata ranks lowest).

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace larkspan {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated identifiers, empty for a release
  std::vector<std::string> build;  // dot-separated identifiers, empty without metadata
};

// The whole text must be one version, with no blanks or prefix ("v1.0.0" fails).
platform::Result<SemVer> parse_semver(std::string_view text);

std::string to_string(const SemVer& version);

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
inline bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }

}  // namespace larkspan
