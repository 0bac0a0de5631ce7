/*
 * Returns the body unchanged unless the capabilities include "body-markup"; then it replaces &, <
 * and > with entities, so a<b becomes a&lt;b and shows as plain text.
 */
#include "platform/plugins/notification_text.hpp"

#include <algorithm>

namespace platform {

std::string notification_body(std::string_view body, const std::vector<std::string>& capabilities) {
  if (std::find(capabilities.begin(), capabilities.end(), "body-markup") == capabilities.end()) return std::string(body);
  std::string out;
  out.reserve(body.size());
  for (char c : body) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace platform
