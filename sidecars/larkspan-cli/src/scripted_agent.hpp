// The scripted agent: deterministic turns, no model. A prompt's plain words
// choose the script (see README.md).
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace lk {

struct App;

class ScriptedAgent {
 public:
  enum class Kind { Prompt, Command, Shell, Summarize };

  explicit ScriptedAgent(App& app);
  ~ScriptedAgent();

  // Records the user message (announcing it at once) and runs its turn after
  // any turn already running in the session. Answers the assistant message
  // {info, parts} when the turn has ended (the user message with noReply).
  boost::asio::awaitable<nlohmann::json> submit(const std::string& session_id, nlohmann::json body, Kind kind);

  // Stops the running turn and drops queued prompts; answers whether anything ran.
  bool abort(const std::string& session_id);
  void abort_all();
  bool busy(const std::string& session_id) const;

  nlohmann::json status_map(const std::string& directory) const;
  nlohmann::json permissions(const std::string& directory) const;
  nlohmann::json questions(const std::string& directory) const;
  // Answers false for an unknown request.
  bool respond_permission(const std::string& session_id, const std::string& id, const std::string& response);
  bool reply_question(const std::string& id, const nlohmann::json& answers);
  bool reject_question(const std::string& id);

  struct Signal;
  struct Job;
  struct Run;
  struct Turn;

 private:
  boost::asio::awaitable<void> run_loop(std::string session_id, std::shared_ptr<Run> run);
  boost::asio::awaitable<nlohmann::json> run_job(Run& run, Job& job);
  boost::asio::awaitable<void> script(Turn& t);
  boost::asio::awaitable<void> shell_script(Turn& t);
  boost::asio::awaitable<void> summary_script(Turn& t);
  boost::asio::awaitable<void> subagent(Turn& t, bool child_asks_permission = false);
  boost::asio::awaitable<void> ask_question(Turn& t);
  boost::asio::awaitable<void> todos(Turn& t);
  boost::asio::awaitable<void> edit_file(Turn& t, bool ask_permission);
  boost::asio::awaitable<void> big_edit(Turn& t, long long changes);
  // `changes N`: N files added, modified and deleted in nested folders (script_changes.hpp).
  boost::asio::awaitable<void> change_files(Turn& t, long long count);
  boost::asio::awaitable<std::string> read_tool(Turn& t);
  boost::asio::awaitable<std::string> list_tool(Turn& t);
  boost::asio::awaitable<std::string> bash_tool(Turn& t, const std::string& command, const std::string& description);
  boost::asio::awaitable<void> stream_text(Turn& t, nlohmann::json& part, const std::string& text,
                                           std::size_t chunk, long long delay_ms);
  boost::asio::awaitable<void> sleep(Run& run, long long ms);
  boost::asio::awaitable<void> wait_for(Run& run, std::function<bool()> pred);

  void set_status(const std::string& session_id, const nlohmann::json& status);
  long long scaled(long long base_ms) const;
  std::shared_ptr<Run> run_of(Run& r);

  App& app_;
  std::map<std::string, std::shared_ptr<Run>> runs_;
  std::map<std::string, nlohmann::json> status_;  // non-idle statuses

  struct PendingPermission {
    nlohmann::json request;
    std::string directory;
    std::string reply;
    bool answered = false;
    std::weak_ptr<Run> run;
  };
  struct PendingQuestion {
    nlohmann::json request;
    std::string directory;
    nlohmann::json answers;
    bool answered = false;
    bool rejected = false;
    std::weak_ptr<Run> run;
  };
  std::map<std::string, PendingPermission> permissions_;
  std::map<std::string, PendingQuestion> questions_;

  // Tool renderers and agent requests: the script words alltools, questions, doomloop, askboth
  // and toolcalls N (script_tools.cpp).
  boost::asio::awaitable<void> all_tools(Turn& t);
  boost::asio::awaitable<void> ask_questions(Turn& t);
  boost::asio::awaitable<void> doom_loop(Turn& t);
  boost::asio::awaitable<void> ask_both(Turn& t);
  boost::asio::awaitable<void> canned_tool_calls(Turn& t, long long count);
  std::string open_permission(Turn& t, std::size_t idx, const std::string& permission, const nlohmann::json& patterns,
                              const nlohmann::json& metadata);
  std::string open_question(Turn& t, std::size_t idx, const nlohmann::json& questions);
  boost::asio::awaitable<PendingPermission> await_permission(Turn& t, const std::string& id);
  boost::asio::awaitable<PendingQuestion> await_question(Turn& t, const std::string& id);
};

}  // namespace lk
