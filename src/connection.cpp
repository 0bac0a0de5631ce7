/*
 * Decides which server the application talks to and delivers that decision through a one-way
 * channel. A configured address is tried first, then a server already listening on the local port,
 * and last a newly started one. In the first two cases the connection task sends the answer
 * itself; in the last it hands the sender to a separate watcher, which answers with address and
 * password or with the collected log. Blocking health checks are moved off the coroutine's thread,
 * and timers bound the waits for child processes.
 */
#include "connection.hpp"

#include <sodium.h>

#include <iostream>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "health.hpp"
#include "platform/plugins/dialog.hpp"
#include "settings.hpp"
#include "sidecar.hpp"
#include "utf8.hpp"

namespace larkspan {

namespace {

using namespace boost::asio::experimental::awaitable_operators;

// Looked up at each use and returned as a copy; without managed timings the defaults of the struct
// apply.
ConnectionTimings timings(platform::App& app) {
  if (auto* custom = app.try_state<ConnectionTimings>()) return *custom;
  return {};
}

platform::Task<bool> healthy(platform::App& app, std::string address, std::optional<std::string> password) {
  // The lambda refers to `address` and `password` instead of copying them. That holds because both
  // are by-value parameters in this coroutine's frame, which stays suspended until the blocking
  // call is done.
  auto check = [&] { return check_health(address, password); };
  co_return co_await platform::run_blocking(app.runtime(), check);
}

// "Retry", or anything else (the other button, a closed dialog).
platform::Task<std::optional<std::string>> ask_retry(platform::App& app, const std::string& address) {
  platform::MessageDialogOptions options;
  options.title = "Connection Failed";
  options.message = "Could not connect to configured server:\n" + address +
                    "\n\nWould you like to retry or start a local server instead?";
  options.kind = platform::MessageKind::Warning;
  options.buttons = std::make_pair(std::string("Retry"), std::string("Start Local"));
  co_return co_await platform::show_message_dialog(app, options);
}

std::string local_address(std::uint16_t port) { return "http://" + std::string(kLocalHost) + ":" + std::to_string(port); }

// The result of the send is dropped, so callers cannot tell whether anyone took the answer.
void send(ServerReadyChannel::Sender& ready, ServerReady answer) { (void)ready.send(std::move(answer)); }

}  // namespace

std::string generate_password() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  // Keeps the low four bits and sets the high ones to 4: 0xAB becomes 0x0B, then 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Fixes the top two bits to binary 10, so this byte's first digit is 8, 9, a or b: 0xFF becomes
  // 0xBF. With the version bits, 6 of the 128 bits are fixed and 122 stay random.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters
    // in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 15];
  }
  return text;
}

// The failures handled here end in nullopt rather than an error, so the caller simply goes on to
// the local server.
platform::Task<std::optional<std::string>> configured_server_url(platform::App& app) {
  auto command = sidecar_command(app, "debug config");
  if (!command) {
    std::cerr << "Failed to read FC config: " << command.error() << std::endl;
    co_return std::nullopt;
  }
  auto executor = co_await boost::asio::this_coro::executor;
  auto started = command->spawn(executor);
  if (!started) {
    std::cerr << "Failed to read FC config: " << started.error() << std::endl;
    co_return std::nullopt;
  }
  // The program prints its configuration and ends; one that hangs must not hold the start-up.
  std::string output;
  // Keeps standard output alone, so messages on other streams do not get into the text to be
  // parsed. The loop ends when the event stream yields nothing more.
  auto collect = [&]() -> platform::Task<void> {
    while (auto event = co_await started->events.next()) {
      if (event->kind == platform::CommandEvent::Kind::Stdout) output += event->data + "\n";
    }
  };
  boost::asio::steady_timer limit(executor, timings(app).config_limit);
  // Whichever side finishes first cancels the other: index 0 means the output is complete, index 1
  // that the time ran out. The operator also waits for the cancelled side to end, so `collect` no
  // longer touches `output` or `started` afterwards.
  auto first = co_await (collect() || limit.async_wait(boost::asio::use_awaitable));
  if (first.index() == 1) {
    (void)started->child.kill();
    std::cerr << "Failed to read FC config: the agent program did not finish within "
              << timings(app).config_limit.count() / 1000 << " seconds" << std::endl;
    co_return std::nullopt;
  }
  if (!is_valid_utf8(output)) co_return std::nullopt;
  auto config = parse_agent_config(output);
  if (!config) co_return std::nullopt;
  auto url = server_url_from_config(*config);
  if (url) std::cout << "Using custom server URL from config: " << *url << std::endl;
  co_return url;
}

platform::Task<void> setup_server_connection(platform::App& app, ServerReadyChannel::Sender ready,
                                             ServerReadyChannel::SharedReceiver settled) {
  std::cout << "Setting up server connection" << std::endl;
  std::optional<std::string> configured;
  // An error while reading the saved address is treated like no saved address: both lead to the
  // agent's configuration.
  if (auto saved = get_default_server_url(app); saved && *saved) {
    configured = **saved;
    std::cout << "Using desktop-specific custom URL: " << *configured << std::endl;
  } else {
    configured = co_await configured_server_url(app);
  }
  std::cout << "Attempting server connection to custom url: " << debug_optional(configured) << std::endl;

  bool answered = false;
  if (configured) {
    std::cout << "Checking health for " << *configured << std::endl;
    // There is no limit on attempts; each round makes one check and then asks. Leaving by any
    // choice but "Retry" keeps `answered` false, which leads to the local server below.
    for (;;) {
      if (co_await healthy(app, *configured, std::nullopt)) {
        std::cout << "Connected to custom server: " << *configured << std::endl;
        send(ready, ServerReadyData{*configured, std::nullopt});
        answered = true;
        break;
      }
      auto choice = co_await ask_retry(app, *configured);
      if (choice != std::optional<std::string>("Retry")) break;
    }
  }

  if (!answered) {
    std::uint16_t port = get_server_port();
    std::string address = local_address(port);
    std::cout << "Checking health of server '" << address << "'" << std::endl;
    // Checked without a password; a server that passes is used as it is, and no child process is
    // started.
    if (co_await healthy(app, address, std::nullopt)) {
      std::cout << "Health check OK, using existing server" << std::endl;
      send(ready, ServerReadyData{address, std::nullopt});
    } else {
      std::string password = generate_password();
      std::cout << "Spawning new local server" << std::endl;
      auto child = spawn_sidecar(app, kLocalHost, port, password);
      if (!child) platform::task_fatal(child.error());  // already in the job object, see spawn_sidecar
      // The watcher runs as its own task and now owns the sender, so `ready` must not be used here
      // after this line. This task then waits on `settled` until the answer is there, whichever
      // branch sends it.
      app.spawn(watch_server_startup(app, port, password, *child, std::move(ready)));
    }
  }
  (void)co_await settled.get();
}

// Has no time limit of its own: it loops until a check succeeds or the caller cancels it, as
// watch_server_startup does with its deadline. The pause comes before each check, so by default
// the first one happens about 100 ms after the start.
platform::Task<void> wait_for_server_health(platform::App& app, std::string host, std::uint16_t port,
                                            std::string password) {
  std::string address = "http://" + host + ":" + std::to_string(port);
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    co_await platform::sleep_for(timings(app).poll_pause);
    if (co_await healthy(app, address, password)) break;
  }
  std::cout << "Server ready after " << format_duration(std::chrono::steady_clock::now() - start) << std::endl;
}

platform::Task<void> watch_server_startup(platform::App& app, std::uint16_t port, std::string password,
                                          platform::CommandChild child, ServerReadyChannel::Sender ready) {
  const std::string address = local_address(port);
  auto executor = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer deadline(executor, timings(app).startup_deadline);
  // Turns the polling into a yes or no. An ordinary exception becomes false, which ends the wait
  // at once instead of letting the whole deadline pass.
  auto poll = [&]() -> platform::Task<bool> {
    try {
      co_await wait_for_server_health(app, kLocalHost, port, password);
      co_return true;
    } catch (const boost::system::system_error&) {
      throw;  // cancelled by the deadline
    } catch (const std::exception&) {
      co_return false;
    }
  };
  auto first = co_await (poll() || deadline.async_wait(boost::asio::use_awaitable));
  // Index 0 says only that polling ended before the deadline; the bool says whether the server is
  // healthy. The index must be tested first, since std::get throws when the other alternative is
  // held.
  if (first.index() == 0 && std::get<0>(first)) {
    std::cout << "CLI health check OK" << std::endl;
    // The child is recorded before the answer goes out, so whoever receives the answer finds it
    // already in the state.
    app.state<ServerState>().set_child(child);
    send(ready, ServerReadyData{address, password});
    co_return;
  }
  (void)child.kill();
  auto* log = app.try_state<LogState>();
  if (!log) platform::task_fatal("Log state not found");
  std::string joined;
  // Entries are joined without a separator, so line breaks in the message are those the entries
  // bring along.
  for (const auto& entry : log->entries()) joined += entry;
  send(ready, platform::fail("Failed to spawn Ferncast Server. Logs:\n" + joined));
}

}  // namespace larkspan
