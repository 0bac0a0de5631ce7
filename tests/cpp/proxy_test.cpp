/*
 * Checks how ensure_loopback_no_proxy rewrites a comma-separated list in an environment variable:
 * entries are trimmed, empty ones dropped and missing loopback names appended. Each case sets or
 * unsets the variable first, so none depends on what another left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "proxy.hpp"

namespace {

struct Case {
  const char* name;
  const char* before;  // nullptr: unset
  const char* after;
};

class LoopbackNoProxy : public testing::TestWithParam<Case> {};

TEST_P(LoopbackNoProxy, RewritesTheList) {
  const Case& c = GetParam();
  if (c.before) setenv("LARKSPAN_TEST_NO_PROXY", c.before, 1);
  else unsetenv("LARKSPAN_TEST_NO_PROXY");
  larkspan::ensure_loopback_no_proxy("LARKSPAN_TEST_NO_PROXY");
  const char* value = std::getenv("LARKSPAN_TEST_NO_PROXY");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopbackNoProxy,
    testing::Values(Case{"unset", nullptr, "127.0.0.1,localhost,::1"},
                    Case{"empty", "", "127.0.0.1,localhost,::1"},
                    Case{"blanks_and_empty_entries", " intranet , , LOCALHOST", "intranet,LOCALHOST,127.0.0.1,::1"},
                    Case{"already_complete", "127.0.0.1,localhost,::1", "127.0.0.1,localhost,::1"},
                    Case{"complete_with_blanks", " ::1 ,127.0.0.1, localhost", "::1,127.0.0.1,localhost"},
                    Case{"localhost_with_port_is_not_localhost", "localhost:8080", "localhost:8080,127.0.0.1,localhost,::1"},
                    Case{"invalid_utf8_starts_empty", "corp\xff", "127.0.0.1,localhost,::1"},
                    Case{"case_kept", "Example.COM", "Example.COM,127.0.0.1,localhost,::1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
