// Sign-in by OAuth against the stand-in, and the providers that the configuration adds.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lk {

struct App;

// "provider.oauth.authorize", "provider.oauth.callback" and the stand-in's own sign-in pages
// "/__standin/oauth/<provider>" (shows the code) and ".../approve" (ends a waiting "auto" sign-in).
void register_oauth_routes(App& app);

// How the stand-in signs in with a provider's method: "code" or "auto"; none for a method that is
// not OAuth.
std::optional<std::string> oauth_mode(const std::string& provider, int method);

// The code that the sign-in page shows for a provider's method, and that the callback expects.
std::string oauth_code(const std::string& provider, int method);

// The provider list with the configuration's `provider` entries added (as OpenAI-compatible
// providers with their models) and those listed in `disabled_providers` removed.
nlohmann::json with_config_providers(nlohmann::json list, const nlohmann::json& config);

}  // namespace lk
