// The release-notes feed's origin and the start-up script that hands it to the page.

#include "release_feed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using larkspan::feed_origin;
using larkspan::release_feed_origin;

// One trailing slash is removed; a path, a user name, a port above 65535 or a space makes the
// address no origin at all. The row with the quote matters because the origin is later placed
// inside a quoted string in a script.
TEST(ReleaseFeed, AcceptsOnlyPlainWebOrigins) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"https://notes.example", "https://notes.example"},
      {"https://notes.example/", "https://notes.example"},
      {"http://127.0.0.1:4100", "http://127.0.0.1:4100"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"", std::nullopt},
      {"ftp://notes.example", std::nullopt},
      {"https://notes.example/changelog.json", std::nullopt},
      {"https://user@notes.example", std::nullopt},
      {"https://notes.example:99999", std::nullopt},
      {"https://a\";alert(1);//", std::nullopt},
      {"https://a b", std::nullopt},
      {"https://", std::nullopt},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(feed_origin(address), expected) << address;
}

// The arguments are the built-in address, the override and the automation flag. Only "1" lets the
// override win; null and "0" leave the built-in address. An override that is not a web origin
// gives nullopt.
TEST(ReleaseFeed, TheOverrideCountsOnlyUnderAutomation) {
  EXPECT_EQ(release_feed_origin("https://built.example", "http://127.0.0.1:9", "1"), "http://127.0.0.1:9");
  EXPECT_EQ(release_feed_origin("https://built.example", "http://127.0.0.1:9", nullptr), "https://built.example");
  EXPECT_EQ(release_feed_origin("https://built.example", "http://127.0.0.1:9", "0"), "https://built.example");
  EXPECT_EQ(release_feed_origin("", nullptr, "1"), std::nullopt);
  EXPECT_EQ(release_feed_origin("", "javascript:alert(1)", "1"), std::nullopt);
}

TEST(ReleaseFeed, ScriptSetsTheGlobal) {
  EXPECT_EQ(larkspan::release_feed_script("https://notes.example"),
            "window.__FERNCAST__ ?\?= {};\nwindow.__FERNCAST__.releaseFeed = \"https://notes.example\";\n");
}

}  // namespace
