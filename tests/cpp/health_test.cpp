#include <gtest/gtest.h>

#include <cstdlib>

#include <boost/url/parse.hpp>

#include "health.hpp"
#include "support/http_stub.hpp"

namespace {

using test_support::HttpStub;

TEST(CheckHealth, SuccessStatusesOnly) {
  struct Case {
    int status;
    bool healthy;
  };
  for (auto c : {Case{200, true}, Case{204, true}, Case{401, false}, Case{404, false}, Case{500, false}}) {
    HttpStub server(c.status);
    EXPECT_EQ(larkspan::check_health(server.url(), std::nullopt), c.healthy) << c.status;
  }
}

TEST(CheckHealth, ResolvesTheHealthPathAgainstTheAddressAndSendsCredentials) {
  HttpStub server(200);
  ASSERT_TRUE(larkspan::check_health(server.url() + "/api/", std::string("secret")));
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("GET /global/health HTTP/1.1\r\n", 0), 0u) << requests[0];
  // "ferncast:secret" in base64.
  EXPECT_NE(requests[0].find("Authorization: Basic ZmVybmNhc3Q6c2VjcmV0"), std::string::npos);
}

TEST(CheckHealth, NotAUrlAndUnreachableAreUnhealthy) {
  EXPECT_FALSE(larkspan::check_health("not a url", std::nullopt));
  EXPECT_FALSE(larkspan::check_health("http://127.0.0.1:1", std::nullopt));
}

TEST(CheckHealth, AServerThatNeverAnswersIsUnhealthyAfterTheTimeLimit) {
  HttpStub server(200, /*hang=*/true);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(larkspan::check_health(server.url(), std::nullopt));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
}

TEST(CheckHealth, LoopbackBypassesAConfiguredProxy) {
  HttpStub server(200);
  ::unsetenv("NO_PROXY");
  ::unsetenv("no_proxy");
  ::setenv("http_proxy", "http://127.0.0.1:1", 1);
  ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
  EXPECT_TRUE(larkspan::check_health(server.url("LOCALHOST"), std::nullopt));
  EXPECT_TRUE(larkspan::check_health(server.url("127.0.0.1"), std::nullopt));
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
}

TEST(IsLoopbackUrl, Table) {
  struct Case {
    const char* url;
    bool loopback;
  };
  for (auto c : {Case{"http://localhost:4096", true}, Case{"http://LOCALHOST/x", true}, Case{"http://127.1.2.3:1", true},
                 Case{"http://[::1]:4096", true}, Case{"http://localhostx:1", false}, Case{"http://128.0.0.1", false},
                 Case{"http://example.com", false}, Case{"mailto:me@example.com", false}}) {
    auto url = boost::urls::parse_uri(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(larkspan::is_loopback_url(*url), c.loopback) << c.url;
  }
}

TEST(ServerPort, EnvironmentTable) {
  struct Case {
    const char* value;
    std::optional<std::uint16_t> port;
  };
  for (auto c : {Case{"+4096", 4096}, Case{"4096", 4096}, Case{" 4096", std::nullopt}, Case{"4096 ", std::nullopt},
                 Case{"-1", std::nullopt}, Case{"70000", std::nullopt}, Case{"abc", std::nullopt},
                 Case{"", std::nullopt}, Case{"+", std::nullopt}, Case{nullptr, std::nullopt}}) {
    EXPECT_EQ(larkspan::port_from_environment(c.value), c.port) << (c.value ? c.value : "(unset)");
  }
  ::unsetenv("FERNCAST_PORT");
  EXPECT_GT(larkspan::get_server_port(), 0);
}

TEST(FormatDuration, Table) {
  using namespace std::chrono;
  EXPECT_EQ(larkspan::format_duration(seconds(2)), "2s");
  EXPECT_EQ(larkspan::format_duration(milliseconds(2001)), "2.001s");
  EXPECT_EQ(larkspan::format_duration(nanoseconds(1'500'000'000)), "1.5s");
  EXPECT_EQ(larkspan::format_duration(milliseconds(150)), "150ms");
  EXPECT_EQ(larkspan::format_duration(microseconds(1500)), "1.5ms");
  EXPECT_EQ(larkspan::format_duration(nanoseconds(12'500)), "12.5\xC2\xB5s");
  EXPECT_EQ(larkspan::format_duration(nanoseconds(800)), "800ns");
  EXPECT_EQ(larkspan::format_duration(nanoseconds(0)), "0ns");
}

TEST(DebugOptional, Table) {
  EXPECT_EQ(larkspan::debug_optional(std::nullopt), "None");
  EXPECT_EQ(larkspan::debug_optional(std::string("http://x:1")), "Some(\"http://x:1\")");
  EXPECT_EQ(larkspan::debug_optional(std::string("a\"b\\c\nd")), "Some(\"a\\\"b\\\\c\\nd\")");
}

}  // namespace
