// Projects: one per git work tree (linked work trees are its sandboxes) or per
// plain folder that a request used.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace lk {

struct App;

class Projects {
 public:
  explicit Projects(App& app) : app_(app) {}

  // The project of a directory, registered (and announced) on first use.
  nlohmann::json for_directory(const std::string& directory);
  std::string id_for_directory_cached(const std::string& directory);
  // All projects, with their current sandboxes.
  nlohmann::json list();
  nlohmann::json update(const std::string& id, const nlohmann::json& patch);
  // Root of the project's main work tree for a directory.
  std::string worktree_of(const std::string& directory);

 private:
  struct Resolved {
    std::string id;
    std::string worktree;
    bool git = false;
  };
  Resolved resolve(const std::string& directory);
  nlohmann::json with_sandboxes(nlohmann::json project);

  App& app_;
  std::map<std::string, Resolved> cache_;
};

}  // namespace lk
