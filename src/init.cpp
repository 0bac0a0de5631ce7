/*
 * Runs start-up as a coroutine and lets the page follow it through two channels: one carries the
 * current step, the other the server's answer. The start-up task registers the shared state,
 * spawns the connection task, opens the main window and announces Done when that task has ended.
 * Meanwhile the page's command forwards steps and waits for the answer, so both channels must be
 * registered as managed state before the command can succeed.
 */
#include "init.hpp"

#include <iostream>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "cli.hpp"
#include "connection.hpp"
#include "deep_links.hpp"
#include "event_registry.hpp"
#include "job_object.hpp"
#include "sidecar.hpp"
#include "windows.hpp"

namespace larkspan {

using namespace boost::asio::experimental::awaitable_operators;

void init_startup_state(platform::App& app, InitStepChannel::Receiver receiver) {
  auto links = std::make_shared<StartupDeepLinks>();
  links->links = collect_startup_deep_links(app.args());
  app.manage(std::move(links));
  app.manage(std::make_shared<LogState>());
  app.manage(JobObjectState::create());
  app.manage(std::make_shared<InitState>(InitState{std::move(receiver)}));
}

platform::OneShot<bool>::SharedReceiver listen_loading_window_complete(platform::App& app) {
  auto [fired, receiver] = platform::OneShot<bool>::create();
  auto name = LoadingWindowComplete::event_name(app.state<EventRegistry>());
  if (!name) platform::task_fatal(name.error());
  auto sender = std::make_shared<platform::OneShot<bool>::Sender>(std::move(fired));
  app.once(*name, [sender](const platform::Json& payload) {
    if (!read_loading_window_complete(payload.dump())) {
      std::cerr << "Failed to deserialize event payload" << std::endl;
      return;
    }
    sender->send(true);
  });
  return receiver;
}

namespace {

// Every step newer than the last one seen, until Done or until the channel closes; a failed
// send is ignored.
platform::Task<void> forward_newer_steps(InitStepChannel::Receiver steps, platform::Channel events) {
  for (;;) {
    if (!co_await steps.changed()) co_return;
    InitStep step = steps.borrow_and_update();
    (void)send_init_step(events, step);
    // Leaves the loop even though the sender may still be alive; otherwise a caller would wait on
    // until the channel closed.
    if (step == InitStep::Done) co_return;
  }
}

}  // namespace

platform::Task<void> forward_init_steps(InitStepChannel::Receiver steps, platform::Channel events) {
  if (auto sent = send_init_step(events, steps.borrow()); !sent) platform::task_fatal(sent.error());
  co_await forward_newer_steps(std::move(steps), std::move(events));
}

platform::Task<platform::Result<platform::Json>> await_initialization(platform::Invocation invocation) {
  auto events = invocation.channel_arg("events");
  if (!events) co_return std::move(events).take_error();
  auto* server = invocation.app().try_state<ServerState>();
  auto* init = invocation.app().try_state<InitState>();
  // InitState is registered before ServerState, so a page that calls early can find one without
  // the other; it gets an error and start-up continues.
  if (!server || !init) co_return platform::fail("the start-up state is not ready");
  // Each call follows the steps through its own receiver, so several calls do not use up one
  // another's changes.
  auto steps = init->receiver;
  auto status = server->status;
  // A page that is gone before the first step ends this call only.
  if (auto sent = send_init_step(*events, steps.borrow()); !sent) co_return std::move(sent).take_error();
  // Both sides must finish: an answer that is settled early is still held back until Done has been
  // forwarded or the step channel has closed.
  auto answer = co_await (forward_newer_steps(steps, *events) && status.get());
  // There are two layers of failure: no answer arrived at all, or one arrived carrying the
  // connection's own error, which is passed on below.
  if (!answer) co_return platform::fail("Failed to get server status");
  if (!*answer) co_return platform::fail(answer->error());
  co_return to_json(answer->value());
}

platform::Task<void> initialize_app(platform::App& app) {
  std::cout << "Initializing app" << std::endl;
  auto [steps, receiver] = InitStepChannel::create(InitStep::ServerWaiting);
  init_startup_state(app, std::move(receiver));
  app.spawn(sync_cli_task(app));

  auto [ready, status] = ServerReadyChannel::create();
  // Registered before the connection task is spawned, so the page can already wait on the status
  // while the server is being reached.
  app.manage(std::make_shared<ServerState>(status));
  auto loading_complete = listen_loading_window_complete(app);
  std::cout << "Main and loading windows created" << std::endl;

  // The connection task's end, however it ends: its frame owns `ended`, so a fatal error that
  // destroys the frame settles it as well.
  auto [ended, connection_done] = platform::OneShot<bool>::create();
  // Everything is passed as a parameter because the coroutine frame keeps its parameters, whereas
  // captures would die with the temporary lambda at the end of this statement.
  app.spawn([](platform::App& app, ServerReadyChannel::Sender ready, ServerReadyChannel::SharedReceiver status,
               platform::OneShot<bool>::Sender ended) -> platform::Task<void> {
    co_await setup_server_connection(app, std::move(ready), status);
    ended.send(true);
  }(app, std::move(ready), status, std::move(ended)));

  // Window creation is handed to the main thread and its outcome awaited here. The function is
  // called twice, so create_main_window has to return a value on the second call as well, or
  // start-up ends in the fatal error.
  auto open_main_window = [&app]() -> platform::Task<void> {
    auto create = [&app] { return create_main_window(app).has_value(); };
    auto created = co_await app.on_main(create);
    if (!created) platform::task_fatal("Failed to create main window");
  };
  co_await open_main_window();
  (void)co_await connection_done.get();
  std::cout << "Loading done, completing initialisation" << std::endl;
  // Sent whether the connection succeeded or failed, since only the end of its task is awaited;
  // the outcome itself travels through the status channel.
  steps.send(InitStep::Done);
  co_await open_main_window();
}

}  // namespace larkspan
