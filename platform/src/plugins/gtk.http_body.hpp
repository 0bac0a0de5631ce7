#pragma once
// The body of an HTTP transfer served to the application's own page as a streamed app:// answer:
// "/__platform/http-body/<rid>/<body token>", once per transfer.

#include <webkit2/webkit2.h>

#include "platform/app.hpp"

namespace platform {

inline constexpr std::string_view kHttpBodyPath = "/__platform/http-body/";

// Answers `request` when its path is the body route (a wrong or used token gets 404) and returns
// true; returns false for every other path. Main thread.
bool serve_http_body(WebKitURISchemeRequest* request, App& app);

}  // namespace platform
