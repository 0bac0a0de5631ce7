// SQLite-backed state: projects, sessions, messages, parts, to-dos, diffs.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lk {

class Store {
 public:
  explicit Store(const std::filesystem::path& db_file);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Sessions (the JSON is the session record as served).
  void put_session(const nlohmann::json& s);
  std::optional<nlohmann::json> get_session(const std::string& id);
  struct SessionQuery {
    std::optional<std::string> directory;
    bool roots = false;
    std::optional<std::string> search;
    std::optional<long long> start;  // updated at or after (ms)
    std::optional<long long> limit;
    bool include_archived = true;
  };
  std::vector<nlohmann::json> list_sessions(const SessionQuery& q);
  std::vector<std::string> child_session_ids(const std::string& id);
  void delete_session(const std::string& id);  // messages, parts, to-dos and diffs too
  long long count_sessions();

  // Messages and parts.
  void put_message(const nlohmann::json& m);
  std::optional<nlohmann::json> get_message(const std::string& id);
  // The newest `limit` messages (all when absent), oldest first, each {info, parts}.
  std::vector<nlohmann::json> list_messages(const std::string& session_id, std::optional<long long> limit);
  std::vector<nlohmann::json> session_messages(const std::string& session_id);  // infos only, oldest first
  void delete_message(const std::string& id);
  void put_part(const nlohmann::json& p);
  // False when the message has no such part.
  bool delete_part(const std::string& message_id, const std::string& part_id);
  std::vector<nlohmann::json> list_parts(const std::string& message_id);

  // Per-session documents.
  void put_todos(const std::string& session_id, const nlohmann::json& todos);
  nlohmann::json get_todos(const std::string& session_id);
  // Original content of each file the session changed: file -> before (null: did not exist).
  void put_file_origin(const std::string& session_id, const std::string& file, const nlohmann::json& before);
  std::map<std::string, nlohmann::json> file_origins(const std::string& session_id);

  // Projects.
  void put_project(const nlohmann::json& p);
  std::optional<nlohmann::json> get_project(const std::string& id);
  std::vector<nlohmann::json> list_projects();

  // Small key-value documents (provider credentials and the like).
  void put_kv(const std::string& key, const nlohmann::json& value);
  std::optional<nlohmann::json> get_kv(const std::string& key);

  // Marks assistant messages that a previous run left unfinished.
  void finish_interrupted(long long now);

  void begin();
  void commit();
  void rollback();

  // Groups writes into one transaction; rolls back unless committed.
  class Tx {
   public:
    explicit Tx(Store& s) : s_(s) { s_.begin(); }
    ~Tx() {
      if (!done_) try { s_.rollback(); } catch (...) {}
    }
    void commit() {
      s_.commit();
      done_ = true;
    }
   private:
    Store& s_;
    bool done_ = false;
  };

 private:
  sqlite3_stmt* prepare(const char* sql);
  void exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> stmts_;
};

}  // namespace lk
