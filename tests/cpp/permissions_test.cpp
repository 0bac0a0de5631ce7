/*
 * Checks the permission set from application_permissions: which addresses a plugin's command may
 * use, which paths may be opened and which commands are allowed. The last test takes the two
 * matchers on their own, wildcard_match with addresses and path_glob_match with paths.
 */
#include <gtest/gtest.h>

#include "context.hpp"
#include "platform/permissions.hpp"

namespace {

TEST(Permissions, FetchScopeAllowsHttpAndHttpsOnly) {
  auto p = larkspan::application_permissions();
  struct Case {
    const char* url;
    bool allowed;
  };
  for (auto c : {Case{"http://127.0.0.1:4096/global/health", true}, Case{"https://example.com/x", true},
                 Case{"http://localhost/", true}, Case{"file:///etc/passwd", false}, Case{"ftp://host/x", false},
                 Case{"javascript:alert(1)", false}, Case{"app://localhost/index.html", false}}) {
    EXPECT_EQ(p.url_in_scope("http", "fetch", c.url), c.allowed) << c.url;
  }
}

TEST(Permissions, OpenerGlobalScope) {
  auto p = larkspan::application_permissions();
  EXPECT_TRUE(p.url_in_scope("opener", "open_url", "mailto:someone@example.com"));
  EXPECT_TRUE(p.url_in_scope("opener", "open_url", "https://example.com"));
  EXPECT_FALSE(p.url_in_scope("opener", "open_url", "javascript:alert(1)"));
  EXPECT_FALSE(p.url_in_scope("opener", "open_url", "file:///etc/passwd"));
}

// A folder name with a leading dot, a relative path and a path without a file extension are all in
// scope, whichever value the last argument has.
TEST(Permissions, OpenPathGlobsIncludeHiddenFolders) {
  auto p = larkspan::application_permissions();
  for (const char* path : {"/home/me/project/file.txt", "/home/me/.config/app/x/settings.json", "relative/file",
                           "/home/me/project"}) {
    EXPECT_TRUE(p.path_in_scope("opener", "open_path", path, false)) << path;
    EXPECT_TRUE(p.path_in_scope("opener", "open_path", path, true)) << path;
  }
}

TEST(Permissions, AllowedListCoversThePageCommandsOnly) {
  auto p = larkspan::application_permissions();
  EXPECT_TRUE(p.allows("clipboard-manager", "read_image"));
  EXPECT_FALSE(p.allows("clipboard-manager", "write_text"));
  EXPECT_TRUE(p.allows("window", "start_dragging"));
  EXPECT_FALSE(p.allows("window", "set_always_on_top"));
  std::size_t total = 0;
  // Sums the commands over all plugins, so adding or removing a single one anywhere fails the test
  // until the number is changed with it.
  for (const auto& [plugin, commands] : p.allowed) total += commands.size();
  EXPECT_EQ(total, 163u);
}

TEST(Glob, WildcardAndPathMatching) {
  EXPECT_TRUE(platform::wildcard_match("http://*:*/*", "http://127.0.0.1:4096/global/health"));
  // The pattern demands a colon after the host, and this address has no port and so no second
  // colon.
  EXPECT_FALSE(platform::wildcard_match("http://*:*/*", "http://127.0.0.1/global"));
  EXPECT_TRUE(platform::path_glob_match("/**/*", "/a/b/c"));
  // A wildcard does not match a name that starts with a dot. The pattern below spells the dot out
  // and so reaches into hidden folders, which is why covering both kinds of path takes both
  // patterns.
  EXPECT_FALSE(platform::path_glob_match("/**/*", "/a/.hidden/c"));
  EXPECT_TRUE(platform::path_glob_match("/**/.*/*/**", "/a/.hidden/c"));
  EXPECT_TRUE(platform::path_glob_match("/**/.*/*/**", "/a/.hidden/c/d/e"));
}

}  // namespace
