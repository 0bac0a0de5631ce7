#pragma once
// Where the release notes come from: the origin of the feed, a setting of the build, which the
// end-to-end tests may override. The page learns it from a start-up script, and may play media
// from it.

#include <optional>
#include <string>
#include <string_view>

namespace larkspan {

// "http(s)://host[:port]" from an address of that form (a trailing "/" allowed); none for an
// empty text or anything else, so that no other text reaches the page's script or its policy.
std::optional<std::string> feed_origin(std::string_view address);

// The configured origin, or the override when automation is allowed ("1") and it is set.
std::optional<std::string> release_feed_origin(std::string_view configured, const char* override_value,
                                               const char* automation);

// The same, from this build's setting and the variables LARKSPAN_RELEASE_FEED and
// LARKSPAN_ALLOW_AUTOMATION.
std::optional<std::string> release_feed_origin();

// The start-up script that hands the origin to the page as __FERNCAST__.releaseFeed.
std::string release_feed_script(const std::string& origin);

}  // namespace larkspan
