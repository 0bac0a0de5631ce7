/*
 * Decides whether a requested path lies inside a root and finds its real location. The path is
 * checked twice: as written, with ".." folded away, and again with its symbolic links resolved.
 * Both checks compare whole components after trailing slashes are removed.
 */
#include "files_jail.hpp"

namespace lk {

// A trailing slash would count as an empty last component, and "/a/b/" as a root would then not
// contain "/a/b".
static fs::path strip_trailing(fs::path p) {
  p = p.lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return fs::path(s);
}

// Comparing components and not characters keeps "/work/app2" outside "/work/app". The root lies
// within itself.
bool path_within(const fs::path& root_in, const fs::path& p_in) {
  fs::path root = strip_trailing(root_in), p = strip_trailing(p_in);
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

JailResult jail_resolve(const fs::path& root_in, const std::string& requested) {
  JailResult res;
  std::error_code ec;
  fs::path root = strip_trailing(fs::absolute(root_in, ec));
  fs::path candidate = requested.empty() ? root : fs::path(requested);
  if (candidate.is_relative()) candidate = root / candidate;
  candidate = strip_trailing(candidate);
  if (!path_within(root, candidate)) {
    res.status = JailStatus::Forbidden;
    return res;
  }
  // The root may itself be reached through a link, so the resolved path has to be compared with
  // the resolved root.
  fs::path real_root = fs::canonical(root, ec);
  if (ec) {
    res.status = JailStatus::NotFound;
    return res;
  }
  // Resolve the deepest existing ancestor through symlinks: an escape through a
  // link is refused even when the final target does not exist.
  fs::path real = fs::weakly_canonical(candidate, ec);
  if (ec) {
    res.status = JailStatus::NotFound;
    return res;
  }
  real = strip_trailing(real);
  if (!path_within(real_root, real)) {
    res.status = JailStatus::Forbidden;
    return res;
  }
  if (!fs::exists(real, ec)) {
    res.status = JailStatus::NotFound;
    return res;
  }
  res.status = JailStatus::Ok;
  res.path = real;
  // Taken from the path as requested, not the resolved one: with a link "docs" to "src",
  // "docs/a.txt" keeps that name here while the real path ends in "src/a.txt".
  res.rel = candidate.lexically_relative(root).generic_string();
  if (res.rel == ".") res.rel.clear();
  return res;
}

}  // namespace lk
