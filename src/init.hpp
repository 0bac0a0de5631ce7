#pragma once
// The start-up task and the command through which the page follows it.

#include "bindings.hpp"
#include "platform/app.hpp"
#include "platform/channels.hpp"
#include "sidecar.hpp"

namespace larkspan {

using InitStepChannel = platform::Watch<InitStep>;

// Managed: the receiving end of the start-up step channel. Readers work on copies.
struct InitState {
  InitStepChannel::Receiver receiver;
};

// The start-up task: registers the shared state, starts the tool check and the server
// connection, opens the main window, and sends Done once the connection task has ended.
platform::Task<void> initialize_app(platform::App& app);

// Collects deep links from the process arguments and manages StartupDeepLinks, LogState,
// JobObjectState and InitState, in that order.
void init_startup_state(platform::App& app, InitStepChannel::Receiver receiver);

// A one-time listener for "loading-window-complete"; the receiver fires when it arrives.
platform::OneShot<bool>::SharedReceiver listen_loading_window_complete(platform::App& app);

// Streams the steps into the page's channel: the current one, then each newer one until Done
// or until the channel closes. Only the first send's failure ends the task.
platform::Task<void> forward_init_steps(InitStepChannel::Receiver steps, platform::Channel events);

// The command: the steps, and the start-up answer once it is settled.
platform::Task<platform::Result<platform::Json>> await_initialization(platform::Invocation invocation);

}  // namespace larkspan
