#pragma once
// The Content-Security-Policy sent with the entry page.

#include <span>
#include <string>
#include <string_view>

namespace platform {

// Scripts only from the application's own origin ('self', the packed scripts' hashes and
// web-assembly compilation); no plug-ins, frames or foreign base URLs. Images, fetches and web
// sockets may reach any http(s) address, since the page talks to agent servers on any host.
// Each hash is a source expression such as "'sha256-...'"; repeats are listed once. Media plays
// from the page's own origin and the given origins only.
std::string content_security_policy(std::span<const std::string_view> script_hashes,
                                    std::span<const std::string> media_origins = {});

}  // namespace platform
