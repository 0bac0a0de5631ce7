/*
 * Picks the application's links out of command-line arguments and passes them to the page.
 * Arguments are trimmed, unquoted and kept when they start with a known scheme. Links can wait in
 * a shared, mutex-guarded list until they are taken, and those from a second launch are also
 * emitted as events to the running application.
 */
#include "deep_links.hpp"

#include <cctype>
#include <iostream>
#include <string_view>

#include "platform/plugins/deep_link.hpp"

namespace larkspan {

namespace {

std::string_view trim_matches(std::string_view text, auto is_trimmed) {
  while (!text.empty() && is_trimmed(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && is_trimmed(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The length in bytes of the white-space character (ASCII, or Unicode White_Space in UTF-8) at
// the front of `text`; 0 when there is none.
std::size_t space_at_front(std::string_view text) {
  if (text.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  static constexpr std::string_view kWide[] = {
      "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
  for (auto space : kWide)
    if (text.substr(0, space.size()) == space) return space.size();
  return 0;
}

// Tries suffixes of one to three bytes, enough for every character in the table. The suffix must
// be exactly one white-space character: for U+3000, bytes E3 80 80, sizes 1 and 2 do not match and
// size 3 does.
std::size_t space_at_back(std::string_view text) {
  for (std::size_t size = 1; size <= 3 && size <= text.size(); ++size)
    if (space_at_front(text.substr(text.size() - size)) == size) return size;
  return 0;
}

std::string_view trim_white_space(std::string_view text) {
  while (std::size_t n = space_at_front(text)) text.remove_prefix(n);
  while (std::size_t n = space_at_back(text)) text.remove_suffix(n);
  return text;
}

// Lowers only `text`, so `prefix` must already be in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::vector<std::string> filter_deep_link_args(const std::vector<std::string>& args, std::ostream& out) {
  std::vector<std::string> links;
  for (const auto& arg : args) {
    std::string_view text = trim_white_space(arg);
    text = trim_matches(text, [](unsigned char c) { return c == '\''; });
    text = trim_matches(text, [](unsigned char c) { return c == '"'; });
    out << "[deep-link] evaluating argument: '" << text << "'" << std::endl;
    if (starts_with_ignoring_case(text, "larkspan://") || starts_with_ignoring_case(text, "ferncast://"))
      links.emplace_back(text);
  }
  return links;
}

std::vector<std::string> filter_deep_link_args(const std::vector<std::string>& args) {
  return filter_deep_link_args(args, std::cout);
}

std::vector<std::string> collect_startup_deep_links(const std::vector<std::string>& process_args) {
  // The first entry is skipped as the program's own name; this guard is needed because begin() + 1
  // is invalid on an empty list.
  if (process_args.empty()) return {};
  return filter_deep_link_args(std::vector<std::string>(process_args.begin() + 1, process_args.end()));
}

void push_startup_deep_links(platform::App& app, const std::vector<std::string>& links) {
  if (links.empty()) return;
  auto* state = app.try_state<StartupDeepLinks>();
  // Without managed state the links are dropped silently.
  if (!state) return;
  std::lock_guard lock(state->mutex);
  state->links.insert(state->links.end(), links.begin(), links.end());
}

std::vector<std::string> take_startup_deep_links(platform::App& app) {
  auto* state = app.try_state<StartupDeepLinks>();
  if (!state) return {};
  std::lock_guard lock(state->mutex);
  // Reads and empties the list under one lock, so a link added by another thread is either
  // returned now or kept for the next call, and none is handed out twice.
  return std::exchange(state->links, {});
}

std::string debug_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : texts[i]) {
      // Quotes and backslashes get a backslash in front, so a"b prints as "a\"b"; other characters
      // are copied unchanged.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

void on_second_instance(platform::App& app, std::vector<std::string> args, std::string /*cwd*/) {
  platform::deep_link::handle_cli_arguments(app, args);
  if (app.window("main")) {
    app.post_to_main([&app] {
      // The window is looked up again because it may be gone by the time the main thread runs
      // this. `app` is captured by reference and must outlive the posted work.
      if (auto window = app.window("main")) (void)window->set_focus();
    });
    app.post_to_main([&app] {
      if (auto window = app.window("main")) (void)window->unminimize();
    });
  }
  auto links = filter_deep_link_args(args);
  // Sent for every second launch with the arguments untouched, before the check that returns when
  // no link was found.
  app.emit("deep-link://raw-args", platform::Json(args));
  if (links.empty()) return;
  std::cout << "[deep-link] single_instance link detected: " << debug_list(links) << std::endl;
  app.emit("deep-link://new-url", platform::Json(links));
  // Besides the event, the links are queued, so a page that was not yet listening can still fetch
  // them with take_startup_deep_links.
  push_startup_deep_links(app, links);
}

}  // namespace larkspan
