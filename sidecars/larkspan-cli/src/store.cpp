/*
 * Keeps sessions, messages, parts and other records as JSON documents in SQLite. The data column
 * holds the whole document; the other columns are keys or copies that queries filter and sort by,
 * so a put must write both together. Most methods take a cached statement from prepare and wrap it
 * in a Stmt, which binds, steps and finally resets it. Nothing here opens a transaction by itself:
 * callers group writes with begin and commit, or rollback.
 */
#include "store.hpp"

#include <sqlite3.h>
#include <stdexcept>

namespace lk {

using nlohmann::json;

namespace {

// Borrows a statement and readies it for reuse on scope exit, also after an exception. Without the
// reset, a half-read SELECT would keep its read lock; without the clearing, old values could reach
// the next use. It doesn't finalize. Two live Stmt objects over the same cached SQL would share
// one cursor, so don't nest them.
struct Stmt {
  sqlite3_stmt* s;
  explicit Stmt(sqlite3_stmt* st) : s(st) {}
  ~Stmt() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  Stmt& text(int i, const std::string& v) {
    // SQLite copies the text, which is needed because callers bind temporaries that are gone
    // before step runs.
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& opt_text(int i, const std::optional<std::string>& v) {
    if (v) return text(i, *v);
    sqlite3_bind_null(s, i);
    return *this;
  }
  Stmt& integer(int i, long long v) {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  // True means a row is ready to read, false that the statement has finished. Any other result
  // throws, including a lock that outlasts the busy timeout.
  bool step() {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(s)));
  }
  // SQL NULL reads as an empty string. The byte count is asked for after the text, since fetching
  // the text may convert the value.
  std::string col_text(int i) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
  }
  // Text that doesn't parse becomes JSON null instead of throwing, so one damaged row doesn't stop
  // a listing.
  json col_json(int i) {
    auto t = col_text(i);
    auto j = json::parse(t, nullptr, false);
    return j.is_discarded() ? json() : j;
  }
};

// Invalid UTF-8 is replaced rather than thrown on, so odd tool output or file content can still be
// saved.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// A missing or non-string field becomes SQL NULL, which is what the roots filter of list_sessions
// tests on parent_id.
std::optional<std::string> opt_str(const json& j, const char* key) {
  if (j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  return std::nullopt;
}

}  // namespace

Store::Store(const std::filesystem::path& db_file) {
  // A failure to create the folder is ignored here and shows up as a failed open just below.
  std::error_code ec;
  std::filesystem::create_directories(db_file.parent_path(), ec);
  if (sqlite3_open(db_file.string().c_str(), &db_) != SQLITE_OK)
    throw std::runtime_error("cannot open state database " + db_file.string() + ": " + sqlite3_errmsg(db_));
  // Waits up to five seconds for another connection's lock before a statement fails.
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  // Writes reach the operating system at once (a crash of the process loses
  // nothing); only a power loss could drop the last moments. No fsync keeps
  // each write to tens of microseconds.
  exec("PRAGMA synchronous=OFF");
  exec("PRAGMA foreign_keys=OFF");
  // A negative size counts KiB, so this is about 4 MiB of page cache.
  exec("PRAGMA cache_size=-4096");
  // Existing tables are left as they are, so a column added here wouldn't appear in a database
  // that already has the table. No table declares references; the delete methods remove dependent
  // rows themselves.
  exec(R"SQL(
    CREATE TABLE IF NOT EXISTS session(
      id TEXT PRIMARY KEY, directory TEXT, parent_id TEXT, title TEXT,
      updated INTEGER, archived INTEGER, data TEXT NOT NULL);
    CREATE INDEX IF NOT EXISTS session_dir ON session(directory, updated);
    CREATE INDEX IF NOT EXISTS session_parent ON session(parent_id);
    CREATE TABLE IF NOT EXISTS message(
      id TEXT PRIMARY KEY, session_id TEXT NOT NULL, data TEXT NOT NULL);
    CREATE INDEX IF NOT EXISTS message_session ON message(session_id, id);
    CREATE TABLE IF NOT EXISTS part(
      id TEXT PRIMARY KEY, message_id TEXT NOT NULL, session_id TEXT NOT NULL, data TEXT NOT NULL);
    CREATE INDEX IF NOT EXISTS part_message ON part(message_id, id);
    CREATE INDEX IF NOT EXISTS part_session ON part(session_id);
    CREATE TABLE IF NOT EXISTS todo(session_id TEXT PRIMARY KEY, data TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS file_origin(
      session_id TEXT NOT NULL, file TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY(session_id, file));
    CREATE TABLE IF NOT EXISTS project(id TEXT PRIMARY KEY, data TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, data TEXT NOT NULL);
  )SQL");
}

Store::~Store() {
  // Statements go first: sqlite3_close refuses to close a connection that still has any.
  for (auto& [k, s] : stmts_) sqlite3_finalize(s);
  if (db_) sqlite3_close(db_);
}

void Store::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error("sqlite: " + msg);
  }
}

// The cache owns the statement until the destructor, so callers must not finalize it. Entries are
// never evicted, which suits fixed SQL texts; list_sessions builds its text and therefore prepares
// its own.
sqlite3_stmt* Store::prepare(const char* sql) {
  auto it = stmts_.find(sql);
  if (it != stmts_.end()) return it->second;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
  stmts_[sql] = s;
  return s;
}

// SQLite doesn't nest BEGIN, so a second call before commit or rollback throws.
void Store::begin() { exec("BEGIN"); }
void Store::commit() { exec("COMMIT"); }
void Store::rollback() { exec("ROLLBACK"); }

void Store::put_session(const json& s) {
  Stmt st(prepare("INSERT OR REPLACE INTO session(id, directory, parent_id, title, updated, archived, data) "
                  "VALUES(?,?,?,?,?,?,?)"));
  long long updated = s.value("/time/updated"_json_pointer, 0LL);
  // Zero means not archived, the value list_sessions filters on; a missing or non-numeric time
  // counts as zero.
  long long archived = s.contains("time") && s["time"].contains("archived") && s["time"]["archived"].is_number()
                           ? s["time"]["archived"].get<long long>()
                           : 0;
  st.text(1, s.at("id").get<std::string>())
      .opt_text(2, opt_str(s, "directory"))
      .opt_text(3, opt_str(s, "parentID"))
      .opt_text(4, opt_str(s, "title"))
      .integer(5, updated)
      .integer(6, archived)
      .text(7, dump(s));
  st.step();
}

std::optional<json> Store::get_session(const std::string& id) {
  Stmt st(prepare("SELECT data FROM session WHERE id=?"));
  st.text(1, id);
  if (!st.step()) return std::nullopt;
  return st.col_json(0);
}

std::vector<json> Store::list_sessions(const SessionQuery& q) {
  // Numbered placeholders keep their positions whichever clauses are present: with only start and
  // limit set, the query still uses ?3 and ?4, matching the bindings below.
  std::string sql = "SELECT data FROM session WHERE 1=1";
  if (q.directory) sql += " AND directory=?1";
  if (q.roots) sql += " AND parent_id IS NULL";
  // A plain substring test, so % and _ in the search have no special meaning. SQLite's built-in
  // lower folds only ASCII letters, and a NULL title doesn't match.
  if (q.search) sql += " AND instr(lower(title), lower(?2)) > 0";
  if (q.start) sql += " AND updated >= ?3";
  if (!q.include_archived) sql += " AND archived = 0";
  // The id settles equal times, so the order is stable and a limit cuts at a repeatable place.
  sql += " ORDER BY updated DESC, id ASC";
  if (q.limit) sql += " LIMIT ?4";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
  std::vector<json> out;
  {
    // The inner scope makes the Stmt reset the statement before it is finalized; the other way
    // round would touch freed memory.
    Stmt st(raw);
    if (q.directory) st.text(1, *q.directory);
    if (q.search) st.text(2, *q.search);
    if (q.start) st.integer(3, *q.start);
    if (q.limit) st.integer(4, *q.limit);
    while (st.step()) out.push_back(st.col_json(0));
  }
  sqlite3_finalize(raw);
  return out;
}

std::vector<std::string> Store::child_session_ids(const std::string& id) {
  Stmt st(prepare("SELECT id FROM session WHERE parent_id=? ORDER BY id"));
  st.text(1, id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.col_text(0));
  return out;
}

// Child sessions stay; a caller that wants them gone walks child_session_ids. The session row goes
// last, so without a surrounding transaction a failure midway leaves the session listed and the
// delete can be repeated.
void Store::delete_session(const std::string& id) {
  for (const char* sql : {"DELETE FROM part WHERE session_id=?", "DELETE FROM message WHERE session_id=?",
                          "DELETE FROM todo WHERE session_id=?", "DELETE FROM file_origin WHERE session_id=?",
                          "DELETE FROM session WHERE id=?"}) {
    Stmt st(prepare(sql));
    st.text(1, id);
    st.step();
  }
}

long long Store::count_sessions() {
  Stmt st(prepare("SELECT count(*) FROM session"));
  st.step();
  return sqlite3_column_int64(st.s, 0);
}

void Store::put_message(const json& m) {
  Stmt st(prepare("INSERT OR REPLACE INTO message(id, session_id, data) VALUES(?,?,?)"));
  st.text(1, m.at("id").get<std::string>()).text(2, m.at("sessionID").get<std::string>()).text(3, dump(m));
  st.step();
}

std::optional<json> Store::get_message(const std::string& id) {
  Stmt st(prepare("SELECT data FROM message WHERE id=?"));
  st.text(1, id);
  if (!st.step()) return std::nullopt;
  return st.col_json(0);
}

std::vector<json> Store::session_messages(const std::string& session_id) {
  Stmt st(prepare("SELECT data FROM message WHERE session_id=? ORDER BY id"));
  st.text(1, session_id);
  std::vector<json> out;
  while (st.step()) out.push_back(st.col_json(0));
  return out;
}

// Answers the newest messages, oldest first. With ids a, b, c and limit 2 the query yields c, b
// and the reversed loop returns b, c. A missing, zero or negative limit becomes -1, which SQLite
// takes as no limit.
std::vector<json> Store::list_messages(const std::string& session_id, std::optional<long long> limit) {
  std::vector<json> infos;
  {
    Stmt st(prepare("SELECT data FROM message WHERE session_id=? ORDER BY id DESC LIMIT ?"));
    st.text(1, session_id).integer(2, limit && *limit > 0 ? *limit : -1);
    while (st.step()) infos.push_back(st.col_json(0));
  }
  std::vector<json> out;
  out.reserve(infos.size());
  for (auto it = infos.rbegin(); it != infos.rend(); ++it) {
    // Copied out before the info is moved into the result, because list_parts still needs it.
    std::string id = (*it)["id"].get<std::string>();
    out.push_back({{"info", std::move(*it)}, {"parts", list_parts(id)}});
  }
  return out;
}

void Store::delete_message(const std::string& id) {
  for (const char* sql : {"DELETE FROM part WHERE message_id=?", "DELETE FROM message WHERE id=?"}) {
    Stmt st(prepare(sql));
    st.text(1, id);
    st.step();
  }
}

// Both ids must match, so a part can't be deleted through another message. The answer is false
// when no row matched.
bool Store::delete_part(const std::string& message_id, const std::string& part_id) {
  Stmt st(prepare("DELETE FROM part WHERE message_id=? AND id=?"));
  st.text(1, message_id).text(2, part_id);
  st.step();
  return sqlite3_changes(db_) > 0;
}

void Store::put_part(const json& p) {
  Stmt st(prepare("INSERT OR REPLACE INTO part(id, message_id, session_id, data) VALUES(?,?,?,?)"));
  st.text(1, p.at("id").get<std::string>())
      .text(2, p.at("messageID").get<std::string>())
      .text(3, p.at("sessionID").get<std::string>())
      .text(4, dump(p));
  st.step();
}

// The order is the text order of ids, so parts appear in creation order only if their ids sort
// that way.
std::vector<json> Store::list_parts(const std::string& message_id) {
  Stmt st(prepare("SELECT data FROM part WHERE message_id=? ORDER BY id"));
  st.text(1, message_id);
  std::vector<json> out;
  while (st.step()) out.push_back(st.col_json(0));
  return out;
}

void Store::put_todos(const std::string& session_id, const json& todos) {
  Stmt st(prepare("INSERT OR REPLACE INTO todo(session_id, data) VALUES(?,?)"));
  st.text(1, session_id).text(2, dump(todos));
  st.step();
}

json Store::get_todos(const std::string& session_id) {
  Stmt st(prepare("SELECT data FROM todo WHERE session_id=?"));
  st.text(1, session_id);
  if (!st.step()) return json::array();
  return st.col_json(0);
}

// IGNORE keeps the first record for a session and file, so later calls can't overwrite the
// earliest content. A null before is stored as the text "null", which satisfies NOT NULL and reads
// back as JSON null.
void Store::put_file_origin(const std::string& session_id, const std::string& file, const json& before) {
  Stmt st(prepare("INSERT OR IGNORE INTO file_origin(session_id, file, data) VALUES(?,?,?)"));
  st.text(1, session_id).text(2, file).text(3, dump(before));
  st.step();
}

std::map<std::string, json> Store::file_origins(const std::string& session_id) {
  Stmt st(prepare("SELECT file, data FROM file_origin WHERE session_id=? ORDER BY file"));
  st.text(1, session_id);
  std::map<std::string, json> out;
  while (st.step()) out[st.col_text(0)] = st.col_json(1);
  return out;
}

void Store::put_project(const json& p) {
  Stmt st(prepare("INSERT OR REPLACE INTO project(id, data) VALUES(?,?)"));
  st.text(1, p.at("id").get<std::string>()).text(2, dump(p));
  st.step();
}

std::optional<json> Store::get_project(const std::string& id) {
  Stmt st(prepare("SELECT data FROM project WHERE id=?"));
  st.text(1, id);
  if (!st.step()) return std::nullopt;
  return st.col_json(0);
}

std::vector<json> Store::list_projects() {
  Stmt st(prepare("SELECT data FROM project ORDER BY id"));
  std::vector<json> out;
  while (st.step()) out.push_back(st.col_json(0));
  return out;
}

void Store::put_kv(const std::string& key, const json& value) {
  Stmt st(prepare("INSERT OR REPLACE INTO kv(key, data) VALUES(?,?)"));
  st.text(1, key).text(2, dump(value));
  st.step();
}

std::optional<json> Store::get_kv(const std::string& key) {
  Stmt st(prepare("SELECT data FROM kv WHERE key=?"));
  st.text(1, key);
  if (!st.step()) return std::nullopt;
  return st.col_json(0);
}

// Closes assistant messages without a completion time, in all sessions. It must run while no turn
// is active, since a running turn's message matches too. A missing and a null time both extract as
// SQL NULL. The json() call stores the error as an object; without it json_set would store a
// quoted string.
void Store::finish_interrupted(long long now) {
  Stmt st(prepare(
      "UPDATE message SET data=json_set(data, '$.time.completed', ?1, '$.error', "
      "json('{\"name\":\"MessageAbortedError\",\"data\":{\"message\":\"The server stopped during this turn\"}}')) "
      "WHERE json_extract(data, '$.role')='assistant' AND json_extract(data, '$.time.completed') IS NULL"));
  st.integer(1, now);
  st.step();
}

}  // namespace lk
