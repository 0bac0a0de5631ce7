#pragma once
// Case conversions between the shell's names and the page's: "check_app_exists" is the page's
// "checkAppExists", the type "LoadingWindowComplete" names the event "loading-window-complete".

#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// Splits at separators, at a lower-to-upper change and before the last capital of a capital run
// that a lower-case letter follows ("HTTPServer" -> "HTTP", "Server").
std::vector<std::string> split_name_words(std::string_view name);

std::string lower_camel_case(std::string_view name);  // "app_name" -> "appName"
std::string kebab_case(std::string_view name);        // "LoadingWindowComplete" -> "loading-window-complete"

}  // namespace larkspan
