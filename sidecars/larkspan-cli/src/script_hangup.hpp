// The `hangup` script word: the prompt request's connection is closed without an answer once the
// user message has been published, while the turn runs on (a client that lost its answer).
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "router.hpp"

namespace lk {

class App;

// Whether a prompt body's typed text holds the word.
bool prompt_hangs_up(const nlohmann::json& body);

// Starts the turn, waits until its user message has gone out, and answers by hanging up.
boost::asio::awaitable<Response> submit_and_hang_up(App& app, const std::string& session_id, nlohmann::json body);

}  // namespace lk
