#pragma once
// The text of a desktop notification as the notification service reads it.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The body as plain text: where the service reads bodies as markup ("body-markup" among its
// capabilities), "&", "<" and ">" are escaped so that they show as written.
std::string notification_body(std::string_view body, const std::vector<std::string>& capabilities);

}  // namespace platform
