/*
 * Keeps typed events in one mutex-guarded list and builds their names. Registration rejects a
 * final name that is already taken, while lookups go by type name and hand back copies, so callers
 * hold nothing that points into the list after the lock is released. Failures return as results
 * and leave the list unchanged.
 */
#include "event_registry.hpp"

#include <algorithm>

#include "name_case.hpp"

namespace larkspan {

std::string event_name_for_type(std::string_view type_name) { return kebab_case(type_name); }

std::string plugin_event_name(std::string_view plugin, std::string_view event_name) {
  return "plugin:" + std::string(plugin) + ":" + std::string(event_name);
}

platform::Result<void> EventRegistry::register_event(std::string type_name, std::string event_name,
                                                     std::optional<std::string> plugin) {
  // The prefix goes on before the duplicate check, so two plug-ins may share an event name:
  // "store" with "changed" is compared as "plugin:store:changed".
  std::string name = plugin ? plugin_event_name(*plugin, event_name) : std::move(event_name);
  std::lock_guard lock(mutex_);
  bool taken = std::any_of(events_.begin(), events_.end(),
                           [&](const RegisteredEvent& event) { return event.name == name; });
  if (taken) return platform::fail("Another event with name " + name + " is already registered!");
  events_.push_back(RegisteredEvent{std::move(type_name), std::move(name), std::move(plugin)});
  return platform::ok();
}

std::optional<RegisteredEvent> EventRegistry::find(std::string_view type_name) const {
  std::lock_guard lock(mutex_);
  // Should a type be registered under two names, the earliest entry wins.
  auto it = std::find_if(events_.begin(), events_.end(),
                         [&](const RegisteredEvent& event) { return event.type_name == type_name; });
  if (it == events_.end()) return std::nullopt;
  return *it;
}

platform::Result<std::string> EventRegistry::name_of(std::string_view type_name) const {
  if (auto event = find(type_name)) return event->name;
  return platform::fail("Event " + event_name_for_type(type_name) + " not found in registry!");
}

}  // namespace larkspan
