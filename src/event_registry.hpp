#pragma once
// Typed events and their names. An event type's name is the kebab-case form of the type name;
// an event that a plug-in registers is "plugin:<plug-in>:<event>". The registry is filled once
// at start-up and read afterwards; every method is safe from any thread.
//
// Both failures are fatal at the call site (platform::fatal with the returned text): a name
// registered twice is a broken start-up, a lookup of an unregistered type a broken program.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace larkspan {

std::string event_name_for_type(std::string_view type_name);
std::string plugin_event_name(std::string_view plugin, std::string_view event_name);

struct RegisteredEvent {
  std::string type_name;
  std::string name;  // with the plug-in prefix, when a plug-in registered it
  std::optional<std::string> plugin;
};

class EventRegistry {
 public:
  // Fails with "Another event with name {} is already registered!".
  platform::Result<void> register_event(std::string type_name, std::string event_name,
                                        std::optional<std::string> plugin = std::nullopt);

  // The registered name of an event type; fails with "Event {} not found in registry!".
  platform::Result<std::string> name_of(std::string_view type_name) const;
  std::optional<RegisteredEvent> find(std::string_view type_name) const;

 private:
  mutable std::mutex mutex_;
  std::vector<RegisteredEvent> events_;
};

}  // namespace larkspan
