// The "deep-link" plug-in: the schemes of the settings, the current links and their announcement.
#include "platform/plugins/deep_link.hpp"

#include <cctype>
#include <filesystem>
#include <iostream>

#include "platform/app.hpp"

namespace platform::scripts {
extern const std::string_view deep_link;
}

namespace platform::deep_link {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Accepts a single string or a list of strings; other values, and list items that are not strings,
// are passed over without an error.
void add_strings(const Json& list, std::vector<std::string>& out) {
  if (list.is_string()) out.push_back(list.get<std::string>());
  if (!list.is_array()) return;
  for (const auto& item : list)
    if (item.is_string()) out.push_back(item.get<std::string>());
}

}  // namespace

// Reads three layouts: a bare list, {"desktop": list or string} and {"desktop": {"schemes": list
// or string}}. For example {"desktop": {"schemes": ["foo"]}} yields "foo". Settings in other
// shapes yield an empty list, which later means that nothing is registered.
std::vector<std::string> configured_schemes(const Json& settings) {
  std::vector<std::string> schemes;
  if (settings.is_array()) add_strings(settings, schemes);
  if (settings.is_object() && settings.contains("desktop")) {
    const Json& desktop = settings["desktop"];
    if (desktop.is_object() && desktop.contains("schemes")) add_strings(desktop["schemes"], schemes);
    else add_strings(desktop, schemes);
  }
  return schemes;
}

bool has_scheme(std::string_view text, const std::vector<std::string>& schemes) {
  auto colon = text.find(':');
  // Without a colon, or with one in first place, there is no scheme to compare.
  if (colon == std::string_view::npos || colon == 0) return false;
  // Both sides are lowered because URL schemes ignore case: "FOO:bar" matches a configured "foo".
  std::string scheme = lower(text.substr(0, colon));
  for (const auto& candidate : schemes)
    if (scheme == lower(candidate)) return true;
  return false;
}

std::vector<std::string> links_in(const std::vector<std::string>& args, const std::vector<std::string>& schemes) {
  std::vector<std::string> links;
  // Starts at 1 because args[0] is the program itself, so callers must pass the full argument
  // list.
  for (std::size_t i = 1; i < args.size(); ++i)
    if (has_scheme(args[i], schemes)) links.push_back(args[i]);
  return links;
}

std::optional<std::vector<std::string>> State::current() const {
  // The copy is made under the lock, so the caller can use it while another thread replaces the
  // links.
  std::lock_guard lock(mutex_);
  return current_;
}

void State::set_current(std::vector<std::string> links) {
  std::lock_guard lock(mutex_);
  current_ = std::move(links);
}

void handle_cli_arguments(App& app, const std::vector<std::string>& args) {
  auto* state = app.try_state<State>();
  // Without the state the plug-in has not been set up in this app, and the arguments are ignored.
  if (!state) return;
  auto links = links_in(args, state->schemes());
  if (links.empty()) return;
  // The links are stored before the event goes out, so a listener that asks for get_current finds
  // the new ones. set_current gets a copy, as the event still needs the list.
  state->set_current(links);
  app.emit(kNewUrlEvent, Json(links));
}

}  // namespace platform::deep_link

namespace platform {

namespace {

constexpr auto kRegistrationDelay = std::chrono::seconds(3);

}  // namespace

Plugin deep_link_plugin() {
  using namespace deep_link;
  Plugin plugin;
  plugin.name = "deep-link";
  plugin.page_script = std::string(scripts::deep_link);
  plugin.on_init = [](App& app, const Json& settings) -> Result<void> {
    auto state = std::make_shared<State>(configured_schemes(settings));
    // The links this process was started with are its current links.
    auto links = links_in(app.args(), state->schemes());
    // Done before the state is handed to the app, so whoever finds the state also finds the start
    // links. No event is emitted for them; they are fetched with get_current.
    if (!links.empty()) state->set_current(std::move(links));
    app.manage(state);
    // The state is already managed, so get_current works even when there is nothing to register.
    if (state->schemes().empty()) return ok();
    auto entry = desktop_entry(app.context().product_name, app.executable_path(), state->schemes());
    if (!entry) {
      std::cerr << "deep-link: the schemes were not registered: " << entry.error() << std::endl;
      // A failed registration is only logged; it does not keep the app from starting.
      return ok();
    }
    // The parent of the data folder is the user's data home: /home/u/.local/share/app leads to
    // /home/u/.local/share/applications.
    Registration registration{std::filesystem::path(app.paths().data_dir).parent_path().string() + "/applications",
                              app.context().identifier + "-handler.desktop", std::move(*entry), state->schemes()};
    // The desktop tools it runs (and the session bus they may start) would compete with the
    // window's first frames for the processor, and nothing needs the registration sooner.
    app.spawn([](Registration registration) -> Task<void> {
      // The registration comes in as a parameter, not a capture: the coroutine keeps its
      // parameters in its own frame, while captures would be gone with the temporary lambda once
      // this wait suspends.
      co_await sleep_for(kRegistrationDelay);
      if (auto r = register_schemes(registration, run_program); !r)
        std::cerr << "deep-link: the schemes were not registered: " << r.error() << std::endl;
    }(std::move(registration)));
    return ok();
  };
  plugin.commands["get_current"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto* state = inv.app().try_state<State>();
    if (!state) return Json(nullptr);
    auto current = state->current();
    // Null stands for no links so far, as it does for a missing state.
    return current ? Json(*current) : Json(nullptr);
  });
  return plugin;
}

}  // namespace platform
