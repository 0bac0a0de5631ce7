// The entry page's Content-Security-Policy.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/csp.hpp"

namespace {

std::map<std::string, std::string> directives_of(const std::string& policy) {
  std::map<std::string, std::string> directives;
  std::size_t start = 0;
  while (start < policy.size()) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string::npos) end = policy.size();
    const std::string directive = policy.substr(start, end - start);
    const std::size_t space = directive.find(' ');
    EXPECT_TRUE(directives.emplace(directive.substr(0, space), directive.substr(space + 1)).second)
        << "repeated directive " << directive;
    start = end + 2;
  }
  return directives;
}

TEST(ContentSecurityPolicy, AllowsOnlyOwnScriptsAndListsEachHashOnce) {
  const std::vector<std::string_view> hashes = {"'sha256-AAAA'", "'sha256-BBBB'", "'sha256-AAAA'"};
  const auto directives = directives_of(platform::content_security_policy(hashes));

  const std::map<std::string, std::string> expected = {
      {"default-src", "'self'"},
      {"script-src", "'self' 'wasm-unsafe-eval' 'sha256-AAAA' 'sha256-BBBB'"},
      {"object-src", "'none'"},
      {"base-uri", "'self'"},
      {"frame-src", "'none'"},
      {"frame-ancestors", "'none'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"img-src", "'self' data: blob: http: https:"},
      {"font-src", "'self' data:"},
      {"connect-src", "'self' http: https: ws: wss:"},
      {"worker-src", "'self' blob:"},
      {"media-src", "'self' data: blob:"},
  };
  EXPECT_EQ(directives, expected);
}

TEST(ContentSecurityPolicy, PlaysMediaFromTheGivenOriginsOnly) {
  const std::vector<std::string> origins = {"https://notes.example", "http://127.0.0.1:4100"};
  const auto directives = directives_of(platform::content_security_policy({}, origins));
  EXPECT_EQ(directives.at("media-src"), "'self' data: blob: https://notes.example http://127.0.0.1:4100");
}

TEST(ContentSecurityPolicy, WithoutHashesStillAllowsOwnScripts) {
  const auto directives = directives_of(platform::content_security_policy({}));
  EXPECT_EQ(directives.at("script-src"), "'self' 'wasm-unsafe-eval'");
}

}  // namespace
