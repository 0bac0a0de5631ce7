// Credentials on HTTP, the event stream and the terminal socket; CORS rules.
#include "fixture.hpp"

using namespace testkit;

namespace {
// One constant feeds both the server's environment and the requests, so the tests can also search
// the server's output for exactly this text.
const char* kPassword = "s3cret-pa55word-for-tests";

// Starts the server with a password and user name in its environment. Tests that must run without
// these settings use StandinTest directly, as the CORS test below does.
class AuthTest : public StandinTest {
 protected:
  void SetUp() override { start({{"FERNCAST_SERVER_PASSWORD", kPassword}, {"FERNCAST_SERVER_USERNAME", "ferncast"}}); }
};
}  // namespace

TEST_F(AuthTest, HttpNeedsTheRightCredentials) {
  HttpClient anon(server->port());
  auto r = anon.get("/global/health");
  EXPECT_EQ(r.status, 401);
  // A 401 has to carry a challenge naming the scheme, or a client can't tell how to log in.
  EXPECT_NE(r.headers["www-authenticate"].find("Basic"), std::string::npos);
  // One thing is wrong at a time: the password, then the user name, then the scheme. The last
  // request differs only in having all three right, so the refusals come from the credentials and
  // not from the route.
  EXPECT_EQ(anon.request("GET", "/session", "", {{"Authorization", basic_auth("ferncast", "wrong")}}).status, 401);
  EXPECT_EQ(anon.request("GET", "/session", "", {{"Authorization", basic_auth("someone", kPassword)}}).status, 401);
  EXPECT_EQ(anon.request("GET", "/session", "", {{"Authorization", "Bearer " + std::string(kPassword)}}).status, 401);
  EXPECT_EQ(anon.request("GET", "/session", "", {{"Authorization", basic_auth("ferncast", kPassword)}}).status, 200);
  // The fixture's own client gets 200 where the anonymous one got 401, so other tests can use it
  // without adding a header.
  EXPECT_EQ(http->get("/global/health").status, 200);
  // Checked last, so the output already covers both refused and accepted logins.
  EXPECT_EQ(server->output().find(kPassword), std::string::npos) << "the password never appears in the output";
}

TEST_F(AuthTest, EventStreamNeedsCredentials) {
  SseClient anon(server->port());
  EXPECT_EQ(anon.status(), 401);
  SseClient ok(server->port(), {{"Authorization", basic_auth("ferncast", kPassword)}});
  EXPECT_EQ(ok.status(), 200);
}

TEST_F(AuthTest, WebSocketUpgradeNeedsCredentials) {
  // The terminal is made first, by the fixture's client, so the target names one that exists and a
  // 401 can't be mistaken for an unknown id.
  auto pty = http->post("/pty", {{"title", "Terminal 1"}, {"command", "/bin/sh"}}).json_body();
  std::string target = "/pty/" + pty["id"].get<std::string>() + "/connect?directory=" + project.string();
  WsClient anon(server->port(), target, std::nullopt);
  EXPECT_FALSE(anon.ok());
  EXPECT_EQ(anon.http_status(), 401);
  WsClient wrong(server->port(), target, basic_auth("ferncast", "nope"));
  EXPECT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.http_status(), 401);
  WsClient good(server->port(), target, basic_auth("ferncast", kPassword));
  EXPECT_TRUE(good.ok());
}

TEST_F(AuthTest, PreflightNeedsNoCredentials) {
  HttpClient anon(server->port());
  // Browsers send a preflight without credentials. Asking for them here would block the real
  // request before it could carry its own.
  auto r = anon.request("OPTIONS", "/session", "",
                        {{"Origin", "http://localhost:5173"},
                         {"Access-Control-Request-Method", "POST"},
                         {"Access-Control-Request-Headers", "authorization, content-type"}});
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.headers["access-control-allow-origin"], "http://localhost:5173");
  // Browsers refuse a wildcard origin together with credentials, so the server has to send back
  // the exact origin.
  EXPECT_EQ(r.headers["access-control-allow-credentials"], "true");
}

TEST_F(StandinTest, CorsAllowsLoopbackAndAppOriginsOnly) {
  for (std::string origin : {"http://127.0.0.1:3000", "http://localhost:1420", "http://[::1]:8080", "app://localhost"}) {
    auto r = http->request("OPTIONS", "/session", "", {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
    EXPECT_EQ(r.status, 204) << origin;
    EXPECT_EQ(r.headers["access-control-allow-origin"], origin);
    auto g = http->request("GET", "/global/health", "", {{"Origin", origin}});
    EXPECT_EQ(g.headers["access-control-allow-origin"], origin);
    EXPECT_NE(g.headers["access-control-allow-origin"], "*");
  }
  // Near misses as well as a foreign host: https on a loopback name, a host that only begins with
  // "localhost", and the text "null", which browsers send for opaque origins. A prefix match would
  // let the third one in.
  for (std::string origin : {"http://example.com", "https://localhost:3000", "http://localhost.evil.com", "null"}) {
    auto r = http->request("OPTIONS", "/session", "", {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
    EXPECT_EQ(r.status, 403) << origin;
    // Counting tells an absent header from one that is present but empty.
    EXPECT_EQ(r.headers.count("access-control-allow-origin"), 0u) << origin;
    auto g = http->request("GET", "/global/health", "", {{"Origin", origin}});
    EXPECT_EQ(g.headers.count("access-control-allow-origin"), 0u) << origin;
  }
}
