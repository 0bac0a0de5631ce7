/*
 * Builds the two built-in plugins that pages call for events and for facts about the application.
 * Each is a table from command name to handler, and the handlers are wrapped by immediate. The
 * event commands that take a name pass it through event_arg first, so a bad name is answered with
 * an error before anything is emitted. The app commands read the App's context at call time or
 * return fixed values.
 */
#include "platform/core_plugins.hpp"

#include "platform/app.hpp"

namespace platform {

// Accepts ASCII letters and digits plus four marks, whatever the locale. An empty name is refused,
// and so is one with a space or a dot, such as "a.b".
bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

namespace {

// Both failures come back as an error Result: a missing or mistyped argument passes through
// unchanged, a bad name gets its own message.
Result<std::string> event_arg(const Invocation& inv) {
  auto name = inv.arg<std::string>("event");
  if (!name) return name;
  if (!is_valid_event_name(*name))
    return fail("invalid args `event` for command `" + inv.command() +
                "`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  return name;
}

}  // namespace

Plugin core_event_plugin() {
  Plugin plugin;
  plugin.name = "event";
  // Page listeners live in the page; the shell only checks the name.
  plugin.commands["listen"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto name = event_arg(inv);
    if (!name) return std::move(name).take_error();
    // Hands the page's own handler value back as the listener id, or 0 when the payload has none.
    return inv.payload().value("handler", Json(0));
  });
  plugin.commands["unlisten"] = immediate([](const Invocation&) -> Result<Json> { return Json(nullptr); });
  plugin.commands["emit"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto name = event_arg(inv);
    if (!name) return std::move(name).take_error();
    // An absent payload is sent as null, so listeners still get the event.
    inv.app().emit(*name, inv.payload().value("payload", Json(nullptr)));
    return Json(nullptr);
  });
  plugin.commands["emit_to"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto name = event_arg(inv);
    if (!name) return std::move(name).take_error();
    auto target = inv.arg<std::string>("target");
    if (!target) return std::move(target).take_error();
    inv.app().emit_to(*target, *name, inv.payload().value("payload", Json(nullptr)));
    return Json(nullptr);
  });
  return plugin;
}

Plugin core_app_plugin() {
  Plugin plugin;
  plugin.name = "app";
  // pick runs on each call with the current context; only the picker itself is captured.
  auto constant = [](auto pick) {
    return immediate([pick](const Invocation& inv) -> Result<Json> { return Json(pick(inv.app().context())); });
  };
  plugin.commands["name"] = constant([](const Context& c) { return c.product_name; });
  plugin.commands["version"] = constant([](const Context& c) { return c.version; });
  plugin.commands["identifier"] = constant([](const Context& c) { return c.identifier; });
  plugin.commands["bundle_type"] = constant([](const Context&) { return std::string("deb"); });
  plugin.commands["platform_version"] = constant([](const Context&) { return std::string(kPlatformVersion); });
  // Nothing is recorded for these two: they succeed with null so that a page calling them gets an
  // answer.
  plugin.commands["register_listener"] = immediate([](const Invocation&) -> Result<Json> { return Json(nullptr); });
  plugin.commands["remove_listener"] = immediate([](const Invocation&) -> Result<Json> { return Json(nullptr); });
  return plugin;
}

}  // namespace platform
