/*
 * Checks that notification_body escapes &, < and > when the capabilities include "body-markup" and
 * otherwise returns the text unchanged; double quotes are left alone either way.
 */
#include "platform/plugins/notification_text.hpp"

#include <gtest/gtest.h>

using platform::notification_body;

TEST(NotificationBody, EscapesMarkupOnlyWhereTheServiceReadsIt) {
  const std::string body = "Fix <b>tags</b> & \"quotes\" in a<b";
  EXPECT_EQ(notification_body(body, {"body", "body-markup", "actions"}),
            "Fix &lt;b&gt;tags&lt;/b&gt; &amp; \"quotes\" in a&lt;b");
  EXPECT_EQ(notification_body(body, {"body", "actions"}), body);
  EXPECT_EQ(notification_body("", {"body-markup"}), "");
}
