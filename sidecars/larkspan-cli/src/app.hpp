// The server's state and services, shared by the handlers. Everything here is
// used on the one I/O thread.
#pragma once

#include "auth.hpp"
#include "config.hpp"
#include "faults.hpp"
#include "file_index.hpp"
#include "router.hpp"
#include "sse_hub.hpp"
#include "store.hpp"

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

namespace lk {

class ScriptedAgent;
class PtyManager;
class Projects;
class VcsWatch;
class FileWatch;

constexpr const char* kVersion = "1.1.53";

struct App {
  App(boost::asio::io_context& io, Paths paths, Faults faults, AuthConfig auth);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  boost::asio::io_context& io;
  Paths paths;
  Faults faults;
  AuthConfig auth;
  LoadedConfig config;
  std::unique_ptr<Store> store;
  SseHub hub;
  std::unique_ptr<Projects> projects;
  std::unique_ptr<ScriptedAgent> agent;
  std::unique_ptr<PtyManager> ptys;
  std::unique_ptr<VcsWatch> vcs;
  std::unique_ptr<FileWatch> file_watch;
  // The file search's lists of the projects searched lately.
  FileIndexes file_indexes;
  Router router;
  std::string hostname = "127.0.0.1";
  unsigned short port = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Tool server name → the status that a connect or disconnect set ("connected", "disabled").
  std::map<std::string, std::string> mcp_switched;

  // The project directory of a request: the "x-ferncast-directory" header, else
  // the "directory" query parameter, else the server's working folder.
  std::string directory_of(const Request& req) const;

  // Session helpers: store and announce.
  nlohmann::json create_session(const std::string& directory, const nlohmann::json& body);
  void save_session(nlohmann::json& session, const char* event_type = "session.updated");
  nlohmann::json require_session(const std::string& id);
  void save_message(const nlohmann::json& message);
  void save_part(const nlohmann::json& part, const std::optional<std::string>& delta = std::nullopt);
  // Removes a part and announces "message.part.removed"; false when there is no such part.
  bool remove_part(const std::string& session_id, const std::string& message_id, const std::string& part_id);
  // Drops what a revert undid (the messages from the revert point on, or the parts from its
  // part on), announcing each removal, and clears the revert. Called when a prompt follows.
  void drop_reverted(nlohmann::json& session);
  void publish(const std::string& directory, std::string_view type, const nlohmann::json& properties) {
    hub.publish(directory, type, properties);
  }
  // Directory of a session (cached); empty when the session does not exist.
  std::string session_directory(const std::string& session_id);
  void forget_session(const std::string& session_id) { dir_cache_.erase(session_id); }

  // Session diff from the recorded originals and the files as they are now.
  nlohmann::json session_diff(const std::string& session_id);

  void shutdown();

 private:
  std::unordered_map<std::string, std::string> dir_cache_;
};

// Route registration, one function per group of operations.
void register_global_routes(App& app);
void register_session_routes(App& app);
void register_file_routes(App& app);
void register_pty_routes(App& app);
void register_unimplemented_routes(App& app);

}  // namespace lk
