// The fixed catalogue of fake providers, models, agents and commands.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace lk::catalog {

// {all, connected, default}; `extra_connected` adds providers that received credentials.
nlohmann::json providers(const std::set<std::string>& extra_connected);
nlohmann::json provider_auth();
nlohmann::json config_providers(const std::set<std::string>& extra_connected);
nlohmann::json agents();
nlohmann::json commands();
bool known_provider(const std::string& id);

}  // namespace lk::catalog
