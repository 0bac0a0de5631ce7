// Unit tests of the pure helpers.
#include "auth.hpp"
#include "config.hpp"
#include "cors.hpp"
#include "diff_util.hpp"
#include "files_jail.hpp"
#include "ids.hpp"
#include "router.hpp"
#include "testkit.hpp"
#include "util.hpp"

#include <fstream>
#include <gtest/gtest.h>

using namespace lk;

// 5000 ids made in a tight loop share clock ticks, so the time alone could not order them. The
// strict comparison also fails on a duplicate.
TEST(Ids, AscendingIdsHaveTheFormAndSort) {
  std::vector<std::string> v;
  for (int i = 0; i < 5000; ++i) v.push_back(ids::ascending("msg"));
  for (std::size_t i = 1; i < v.size(); ++i) ASSERT_LT(v[i - 1], v[i]);
  EXPECT_TRUE(ids::valid(v[0], "msg"));
  // 30 characters: "msg_" is 4, then come 12 hex digits and 14 more characters.
  EXPECT_EQ(v[0].size(), 30u);
}

// `b` is made after `a` yet sorts before it, so a plain ascending sort lists the newest first.
TEST(Ids, DescendingIdsSortNewestFirst) {
  auto a = ids::descending("ses"), b = ids::descending("ses");
  EXPECT_GT(a, b);
  EXPECT_TRUE(ids::valid(a, "ses"));
}

// A client may send an id that is ahead of the server's own. Once it has been observed, new ids
// must still sort after it.
TEST(Ids, ObservedClientIdsComeBefore) {
  auto mine = ids::ascending("msg");
  auto v = *ids::value_of(mine) + 100000;
  // Twelve hex digits and the terminating zero. The padding to full width makes text order equal
  // numeric order.
  char hex[13];
  std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(v));
  std::string client = std::string("msg_") + hex + "abcdefABCDEF12";
  ASSERT_TRUE(ids::valid(client, "msg"));
  ids::observe(client);
  // The prefixes differ, so they are cut off before comparing; this also shows that an observed
  // "msg" id moves "prt" ids forward.
  EXPECT_GT(ids::ascending("prt").substr(4), client.substr(4));
}

TEST(Auth, BasicCredentials) {
  AuthConfig a;
  a.enabled = true;
  a.username = "ferncast";
  a.password = "pw";
  EXPECT_TRUE(a.check(std::string("Basic ") + base64_encode("ferncast:pw")));
  // The scheme name is accepted in either case.
  EXPECT_TRUE(a.check(std::string("basic ") + base64_encode("ferncast:pw")));
  EXPECT_FALSE(a.check(std::string("Basic ") + base64_encode("ferncast:pwx")));
  // A password that is merely the beginning of the right one must fail, just like one with
  // something added.
  EXPECT_FALSE(a.check(std::string("Basic ") + base64_encode("ferncast:p")));
  EXPECT_FALSE(a.check(std::nullopt));
  EXPECT_FALSE(a.check(std::string("Basic !!!")));
  EXPECT_TRUE(constant_time_equals("abc", "abc"));
  EXPECT_FALSE(constant_time_equals("abc", "abd"));
  EXPECT_FALSE(constant_time_equals("abc", "abcd"));
}

TEST(Cors, Origins) {
  EXPECT_TRUE(origin_allowed("http://127.0.0.1:5173"));
  EXPECT_TRUE(origin_allowed("http://localhost"));
  EXPECT_TRUE(origin_allowed("http://[::1]:1"));
  EXPECT_TRUE(origin_allowed("app://localhost"));
  // A check of the beginning alone would accept this host, and the next origin too, where the port
  // is not a number to its end.
  EXPECT_FALSE(origin_allowed("http://localhost.evil"));
  EXPECT_FALSE(origin_allowed("http://127.0.0.1:80x"));
  EXPECT_FALSE(origin_allowed("https://127.0.0.1"));
  EXPECT_FALSE(origin_allowed("*"));
}

// Paths are judged by where they lead, not by how they are written.
TEST(Jail, RefusesEscapes) {
  testkit::TempDir t;
  auto root = t.path / "root";
  fs::create_directories(root / "a");
  std::ofstream(root / "a" / "f.txt") << "x";
  std::ofstream(t.path / "out.txt") << "y";
  // The link lies inside the root but points out of it, so looking at the text of the path would
  // not be enough.
  fs::create_symlink(t.path / "out.txt", root / "escape");
  EXPECT_EQ(jail_resolve(root, "a/f.txt").status, JailStatus::Ok);
  EXPECT_EQ(jail_resolve(root, "a/f.txt").rel, "a/f.txt");
  // An empty path means the root itself.
  EXPECT_EQ(jail_resolve(root, "").status, JailStatus::Ok);
  // ".." is fine as long as the result stays inside.
  EXPECT_EQ(jail_resolve(root, "a/../a/f.txt").status, JailStatus::Ok);
  EXPECT_EQ(jail_resolve(root, "../out.txt").status, JailStatus::Forbidden);
  EXPECT_EQ(jail_resolve(root, "escape").status, JailStatus::Forbidden);
  EXPECT_EQ(jail_resolve(root, (t.path / "out.txt").string()).status, JailStatus::Forbidden);
  EXPECT_EQ(jail_resolve(root, "nope").status, JailStatus::NotFound);
  // "root2" starts with the text "root", so comparing the paths as plain strings would take it for
  // the inside. The path does not exist either, but Forbidden comes before NotFound.
  EXPECT_EQ(jail_resolve(root, "../root2/x").status, JailStatus::Forbidden);
}

// The pair is lines added, then lines removed; a changed line counts once in each.
TEST(Diff, LineChanges) {
  EXPECT_EQ(line_changes("", "a\nb\n"), (std::pair<long long, long long>{2, 0}));
  EXPECT_EQ(line_changes("a\nb\nc\n", "a\nc\n"), (std::pair<long long, long long>{0, 1}));
  EXPECT_EQ(line_changes("a\nb\n", "a\nB\n"), (std::pair<long long, long long>{1, 1}));
}

// Null removes a key, objects merge key by key and other values replace: "c" goes from 2 to 5
// while "d" keeps its 3.
TEST(Config, MergePatch) {
  nlohmann::json t{{"a", 1}, {"b", {{"c", 2}, {"d", 3}}}};
  merge_patch(t, {{"a", nullptr}, {"b", {{"c", 5}}}, {"e", true}});
  EXPECT_EQ(t, (nlohmann::json{{"b", {{"c", 5}, {"d", 3}}}, {"e", true}}));
}

TEST(Router, MatchesParametersAndPrefersLiterals) {
  Router r;
  // The route with the parameter is registered first, so the literal one cannot win merely by its
  // place.
  r.not_implemented("GET", "/session/{sessionID}", "get");
  r.not_implemented("GET", "/session/status", "status");
  std::map<std::string, std::string> params;
  bool known = false;
  auto* m = r.match("GET", {"session", "status"}, params, known);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->op, "status");
  m = r.match("GET", {"session", "ses_1"}, params, known);
  ASSERT_TRUE(m);
  EXPECT_EQ(params["sessionID"], "ses_1");
  // No route matches, but `known` tells the caller that the path exists, so a wrong method can be
  // answered differently from an unknown path.
  EXPECT_FALSE(r.match("POST", {"session", "x"}, params, known));
  EXPECT_TRUE(known);
  Request req;
  // The path is split before it is decoded, so the encoded slash stays inside one segment. A
  // repeated query key keeps both values.
  req.target = "/file/a%2Fb?directory=%2Ftmp%2Fcaf%C3%A9&x=1&x=2";
  parse_target(req);
  ASSERT_EQ(req.segments.size(), 2u);
  EXPECT_EQ(req.segments[1], "a/b");
  EXPECT_EQ(*req.q("directory"), "/tmp/caf\xC3\xA9");
  EXPECT_EQ(req.query.count("x"), 2u);
}

TEST(Util, Utf8AndWords) {
  // A character may be split between two reads: the lone first byte of "é" is held in `carry` and
  // put in front of the next input.
  std::string carry;
  auto a = sanitize_utf8("ab\xC3", &carry);
  EXPECT_EQ(a, "ab");
  EXPECT_EQ(sanitize_utf8("\xA9z", &carry), "\xC3\xA9z");
  // A byte that cannot be part of UTF-8 becomes U+FFFD, which takes three bytes.
  EXPECT_EQ(sanitize_utf8("\xFFx"), "\xEF\xBF\xBDx");
  // As a page measures the text: "a", "é", "€" one unit each, an emoji a surrogate pair.
  EXPECT_EQ(utf16_length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 5u);
  EXPECT_EQ(utf16_length(""), 0u);
  // The word must stand alone, whatever its case, so "failure" does not count as "fail".
  EXPECT_TRUE(has_word("Please FAIL now", "fail"));
  EXPECT_FALSE(has_word("failure", "fail"));
  EXPECT_EQ(number_after_word("long 20 please", "long"), 20);
}
