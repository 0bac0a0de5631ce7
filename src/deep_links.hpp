#pragma once
// Deep links that reach the application as command-line arguments: picked out of the process's
// own arguments at start-up and out of every later launch, kept until the page collects them,
// and announced when a later launch brings them.

#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app.hpp"

namespace larkspan {

// Links waiting for the page. Registered as managed state at start-up.
struct StartupDeepLinks {
  std::mutex mutex;
  std::vector<std::string> links;
};

// For each argument in order: trims white space, then single quotes, then double quotes at both
// ends; prints "[deep-link] evaluating argument: '<trimmed>'"; keeps the trimmed text when it
// starts with "larkspan://" or "ferncast://" in any case, in the case in which it came.
std::vector<std::string> filter_deep_link_args(const std::vector<std::string>& args, std::ostream& out);
std::vector<std::string> filter_deep_link_args(const std::vector<std::string>& args);

// The links of the process's own arguments (the program path left out).
std::vector<std::string> collect_startup_deep_links(const std::vector<std::string>& process_args);

// Appends links to StartupDeepLinks; nothing for an empty list or when it is not registered.
void push_startup_deep_links(platform::App& app, const std::vector<std::string>& links);
// Takes every waiting link out (empty when StartupDeepLinks is not registered).
std::vector<std::string> take_startup_deep_links(platform::App& app);

// ["a", "b\"c"]: each text in double quotes with '"' and '\' escaped, joined by ", ".
std::string debug_list(const std::vector<std::string>& texts);

// The handler of a later launch (main thread): hands its arguments to the deep-link plug-in,
// brings the main window forward, emits "deep-link://raw-args" and, when it carried links,
// "deep-link://new-url", and keeps those links for the page. The working folder is not used.
void on_second_instance(platform::App& app, std::vector<std::string> args, std::string cwd);

}  // namespace larkspan
