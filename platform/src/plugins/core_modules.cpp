// The "window", "webview" and unsupported core modules. Commands run on the main thread, where
// Window handles may be used.

#include "platform/plugins/core_modules.hpp"

#include <cmath>

#include "platform/app.hpp"

namespace platform::scripts {
extern const std::string_view window;
}

namespace platform {

namespace {

// Finds the window a command is meant for: the one named by "label" or, without a label, the one
// whose page sent the call. A label of the wrong kind and an unknown window both come back as
// errors.
Result<Window> target_window(const Invocation& inv) {
  auto label = inv.arg<std::optional<std::string>>("label");
  if (!label) return std::move(label).take_error();
  std::string name = label->value_or(inv.webview_label());
  auto window = inv.app().window(name);
  if (!window) return fail("window " + name + " not found");
  return *window;
}

template <class F>
CommandFn on_window(F fn) {
  // The window is looked up on each call, not when the command table is built, so a command can be
  // registered before its window exists. fn runs only after the lookup succeeded and can rely on a
  // valid reference for the length of the call.
  return immediate([fn](const Invocation& inv) -> Result<Json> {
    auto window = target_window(inv);
    if (!window) return std::move(window).take_error();
    return fn(*window, inv);
  });
}

// Adapts a Window method without arguments or result to a command; success is answered with null,
// and the method's own error is passed on.
CommandFn action(Result<void> (Window::*method)()) {
  return on_window([method](Window& w, const Invocation&) -> Result<Json> {
    auto r = (w.*method)();
    if (!r) return std::move(r).take_error();
    return Json(nullptr);
  });
}

template <class T>
CommandFn query(Result<T> (Window::*method)() const) {
  return on_window([method](Window& w, const Invocation&) -> Result<Json> {
    auto r = (w.*method)();
    if (!r) return std::move(r).take_error();
    // The choice is made at compile time, so the general conversion to Json is instantiated only
    // for result types other than Size and Position, which are spelled out as objects.
    if constexpr (std::is_same_v<T, Size>) return Json{{"width", r->width}, {"height", r->height}};
    else if constexpr (std::is_same_v<T, Position>) return Json{{"x", r->x}, {"y", r->y}};
    else return Json(*r);
  });
}

}  // namespace

Plugin core_window_plugin() {
  Plugin plugin;
  plugin.name = "window";
  plugin.page_script = std::string(scripts::window);
  auto& c = plugin.commands;
  c["show"] = action(&Window::show);
  c["set_focus"] = action(&Window::set_focus);
  c["unminimize"] = action(&Window::unminimize);
  c["minimize"] = action(&Window::minimize);
  c["maximize"] = action(&Window::maximize);
  c["toggle_maximize"] = action(&Window::toggle_maximize);
  // Both names lead to the same method, so a change to one should be weighed for the other.
  c["internal_toggle_maximize"] = action(&Window::toggle_maximize);
  c["start_dragging"] = action(&Window::start_dragging);
  c["close"] = action(&Window::close);
  c["is_focused"] = query(&Window::is_focused);
  c["is_maximized"] = query(&Window::is_maximized);
  c["is_minimized"] = query(&Window::is_minimized);
  c["is_visible"] = query(&Window::is_visible);
  c["is_fullscreen"] = query(&Window::is_fullscreen);
  c["title"] = query(&Window::title);
  c["theme"] = query(&Window::theme);
  c["inner_size"] = query(&Window::inner_size);
  c["outer_size"] = query(&Window::outer_size);
  c["outer_position"] = query(&Window::outer_position);
  c["scale_factor"] = query(&Window::scale_factor);
  c["set_theme"] = on_window([](Window& w, const Invocation& inv) -> Result<Json> {
    auto theme = inv.arg<std::optional<std::string>>("value");
    if (!theme) return std::move(theme).take_error();
    // An empty optional skips this check and reaches set_theme as it is; a given value must be
    // exactly "light" or "dark", in lower case.
    if (*theme && **theme != "light" && **theme != "dark")
      return fail("invalid args `value` for command `set_theme`: unknown variant `" + **theme +
                  "`, expected `light` or `dark`");
    auto r = w.set_theme(*theme);
    if (!r) return std::move(r).take_error();
    return Json(nullptr);
  });
  c["set_size"] = on_window([](Window& w, const Invocation& inv) -> Result<Json> {
    auto value = inv.arg<Json>("value");
    if (!value) return std::move(value).take_error();
    // {"Logical"|"Physical": {width, height}} or a plain {width, height}.
    const Json* size = &*value;
    if (value->is_object() && value->size() == 1 && value->begin().value().is_object()) size = &value->begin().value();
    // value() never asserts on a missing key, unlike the const operator[].
    const Json width = size->is_object() ? size->value("width", Json()) : Json();
    const Json height = size->is_object() ? size->value("height", Json()) : Json();
    // Missing members were read as null, so they are turned down here together with texts and
    // other non-numbers. {"Logical": {"width": 800.6, "height": 600}} passes and becomes 800 by
    // 600, because the casts drop the fraction.
    if (!width.is_number() || !height.is_number())
      return fail("invalid args `value` for command `set_size`: expected a size");
    auto r = w.set_size(Size{static_cast<int>(width.get<double>()), static_cast<int>(height.get<double>())});
    if (!r) return std::move(r).take_error();
    return Json(nullptr);
  });
  // Built without on_window because it concerns no single window; a "label" argument plays no
  // part.
  c["get_all_windows"] = immediate([](const Invocation& inv) -> Result<Json> { return Json(inv.app().window_labels()); });
  return plugin;
}

Plugin core_webview_plugin() {
  Plugin plugin;
  plugin.name = "webview";
  plugin.commands["set_webview_zoom"] = on_window([](Window& w, const Invocation& inv) -> Result<Json> {
    auto value = inv.arg<double>("value");
    if (!value) return std::move(value).take_error();
    // The finiteness test is needed beside the comparison: NaN <= 0 is false, so NaN would
    // otherwise reach set_zoom.
    if (!std::isfinite(*value) || *value <= 0) return fail("the zoom factor must be a positive number");
    auto r = w.set_zoom(*value);
    if (!r) return std::move(r).take_error();
    return Json(nullptr);
  });
  plugin.commands["get_all_webviews"] = immediate([](const Invocation& inv) -> Result<Json> {
    Json out = Json::array();
    // Each window is reported as holding one webview under the same label, which fits
    // target_window, where a webview's label serves as a window name.
    for (const auto& label : inv.app().window_labels()) out.push_back({{"label", label}, {"windowLabel", label}});
    return out;
  });
  return plugin;
}

// Gives every allowed command that has no implementation a clear refusal. Call it after the real
// commands are registered: those already in the table are left alone, but an assignment made later
// would replace the refusal.
void answer_missing_as_unsupported(Plugin& plugin, const std::set<std::string>& allowed) {
  for (const auto& command : allowed) {
    if (plugin.commands.count(command)) continue;
    std::string message = plugin.name + "." + command + " is not supported on this platform";
    // The text is captured by value because the command outlives this loop and its local string.
    plugin.commands[command] = immediate([message](const Invocation&) -> Result<Json> { return fail(message); });
  }
}

Plugin unsupported_plugin(std::string name, const std::set<std::string>& commands) {
  Plugin plugin;
  plugin.name = std::move(name);
  // The command table is still empty here, so each name in the set receives the refusal.
  answer_missing_as_unsupported(plugin, commands);
  return plugin;
}

}  // namespace platform
