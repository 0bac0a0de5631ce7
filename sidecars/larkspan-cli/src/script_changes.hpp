// The `changes N` script word: N files changed in nested folders, and how file contents go out in
// diffs (text as text, binary contents as base64 with their MIME type).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace lk {

inline constexpr long long kChangesMax = 1000;
inline constexpr const char* kChangesRoot = "larkspan-changes";

struct PlannedChange {
  std::string rel;                    // path relative to the project
  std::optional<std::string> before;  // the earlier state the stand-in writes first; none: added
  std::optional<std::string> after;   // none: deleted
};

// N (clamped to 1..1000) changes: a tenth added, a tenth deleted, the rest modified. One PNG is
// replaced (when two or more are modified) and one added (when any are added). From 300 changes
// up, twenty modified files have 2,000 lines. The same N always gives the same plan.
std::vector<PlannedChange> plan_changes(long long n);

// A solid-colour PNG of `size` × `size` pixels (stored deflate, no compression library needed).
std::string solid_png(int size, unsigned char r, unsigned char g, unsigned char b);

// A diff side as the front end takes it: the text itself, or for binary contents (and images,
// SVG excepted) {content, encoding "base64", mimeType}.
nlohmann::json diff_side(const std::string& bytes, const std::string& rel);

// The bytes of a stored origin (a text or the base64 object of `diff_side`); none for null.
std::optional<std::string> origin_bytes(const nlohmann::json& origin);

}  // namespace lk
