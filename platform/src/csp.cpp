/*
 * Builds the Content-Security-Policy header value as one line of directives joined by "; ". Only
 * the script and media directives vary with the arguments; the others are fixed.
 */
#include "platform/csp.hpp"

#include <algorithm>
#include <vector>

namespace platform {

std::string content_security_policy(std::span<const std::string_view> script_hashes,
                                    std::span<const std::string> media_origins) {
  std::string script_src = "script-src 'self' 'wasm-unsafe-eval'";
  std::vector<std::string_view> listed;
  for (std::string_view hash : script_hashes) {
    // Keeps the first of equal hashes, in the order given. They are copied as they stand, so they
    // must already carry the quotes the CSP syntax wants.
    if (std::find(listed.begin(), listed.end(), hash) != listed.end()) continue;
    listed.push_back(hash);
    script_src += ' ';
    script_src += hash;
  }

  std::string media_src = "media-src 'self' data: blob:";
  for (const std::string& origin : media_origins) {
    media_src += ' ';
    media_src += origin;
  }

  // The array holds views into script_src and media_src, so both must be complete before this
  // point.
  const std::string_view directives[] = {
      "default-src 'self'",
      script_src,
      "object-src 'none'",
      "base-uri 'self'",
      "frame-src 'none'",
      "frame-ancestors 'none'",
      "style-src 'self' 'unsafe-inline'",
      "img-src 'self' data: blob: http: https:",
      "font-src 'self' data:",
      "connect-src 'self' http: https: ws: wss:",
      "worker-src 'self' blob:",
      media_src,
  };
  std::string policy;
  for (std::string_view directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive;
  }
  return policy;
}

}  // namespace platform
