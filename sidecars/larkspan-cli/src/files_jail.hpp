// Keeps file access inside the project directory.
#pragma once

#include <filesystem>
#include <string>

namespace lk {

namespace fs = std::filesystem;

enum class JailStatus { Ok, Forbidden, NotFound };

struct JailResult {
  JailStatus status = JailStatus::NotFound;
  fs::path path;      // the resolved (real) path when Ok
  std::string rel;    // path relative to the root, "/" separated
};

// Resolves `requested` (relative to root, or absolute) inside root. A path
// that leaves root through ".." or through a symbolic link is Forbidden; a
// path inside root that does not exist is NotFound.
JailResult jail_resolve(const fs::path& root, const std::string& requested);

bool path_within(const fs::path& root, const fs::path& p);

}  // namespace lk
