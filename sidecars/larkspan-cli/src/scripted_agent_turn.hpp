// The scripted agent's turn state, shared by the files that define its script words.
#pragma once

#include "scripted_agent.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <vector>

#include "ids.hpp"

namespace lk {

struct ScriptedAgent::Signal {
  explicit Signal(boost::asio::io_context& io) : timer(io) { timer.expires_at(boost::asio::steady_timer::time_point::max()); }
  void fire() {
    fired = true;
    timer.cancel();
  }
  boost::asio::awaitable<void> wait() {
    while (!fired) co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
  }
  boost::asio::steady_timer timer;
  bool fired = false;
};

struct ScriptedAgent::Job {
  Kind kind = Kind::Prompt;
  std::string session_id;
  nlohmann::json body;
  nlohmann::json user;        // user message info
  nlohmann::json user_parts;  // its parts
  std::string text;  // what the user wrote (non-synthetic text)
  nlohmann::json result;
  std::shared_ptr<Signal> done;
};

struct ScriptedAgent::Run {
  explicit Run(boost::asio::io_context& io) : sleeper(io) {}
  std::deque<std::shared_ptr<Job>> queue;
  bool running = false;
  bool aborted = false;
  bool always_allow_edit = false;
  boost::asio::steady_timer sleeper;
  std::set<int> pids;
};

// State of one turn: the session, the assistant message and its parts.
struct ScriptedAgent::Turn {
  Turn(Run& r, Job& j) : run(r), job(j) {}
  Run& run;
  Job& job;
  nlohmann::json session;
  std::string sid;
  std::string dir;
  nlohmann::json asst;
  std::vector<nlohmann::json> parts;  // assistant parts, by index
  long long chunk_ms = 15;
  std::string reasoning;
  std::string answer_notes;
  std::map<std::string, std::pair<nlohmann::json, std::string>> turn_files;  // rel -> (before or null, after)
  std::set<std::string> deleted_files;  // rels of turn_files that the turn removed

  nlohmann::json& new_part(const std::string& type) {
    nlohmann::json p{{"id", ids::ascending("prt")}, {"sessionID", sid}, {"messageID", asst["id"]}, {"type", type}};
    parts.push_back(std::move(p));
    return parts.back();
  }
};

// A tool part through pending and running; answers its index in t.parts.
std::size_t start_tool(App& app, ScriptedAgent::Turn& t, const std::string& tool, const nlohmann::json& input,
                       const std::string& title);
void complete_tool(nlohmann::json& p, const std::string& output, const std::string& title, const nlohmann::json& metadata);
void fail_tool(nlohmann::json& p, const std::string& error, const nlohmann::json& metadata = nlohmann::json::object());
// Throws a bad request unless `answers` holds one list of strings per question of `request`.
void check_question_answers(const nlohmann::json& request, const nlohmann::json& answers);

}  // namespace lk
