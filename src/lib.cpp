/*
 * Assembles the application and runs it to its exit code. The plug-ins, the command handler and
 * the setup hook go into a builder, the context is generated on a separate thread with a larger
 * stack, and the two are joined into the app. Setup then registers the events and spawns the
 * start-up task, and the exit event stops the sidecar. Failures before the event loop starts end
 * the process.
 */
#include "lib.hpp"

#include <cstdio>
#include <iostream>
#include <optional>

#include "bindings.hpp"
#include "commands.hpp"
#include "context.hpp"
#include "context_thread.hpp"
#include "deep_links.hpp"
#include "event_registry.hpp"
#include "init.hpp"
#include "packed_assets.hpp"
#include "platform/plugins/decorations.hpp"
#include "platform/plugins/deep_link.hpp"
#include "platform/plugins/desktop.hpp"
#include "platform/plugins/dialog.hpp"
#include "platform/plugins/http.hpp"
#include "platform/plugins/opener.hpp"
#include "platform/plugins/process.hpp"
#include "platform/plugins/shell.hpp"
#include "platform/plugins/single_instance.hpp"
#include "platform/plugins/store.hpp"
#include "platform/plugins/updater.hpp"
#include "platform/plugins/window_state.hpp"
#include "platform/render_defaults.hpp"
#include "sidecar.hpp"
#include "windows.hpp"

namespace larkspan {

std::vector<platform::Plugin> application_plugins() {
  std::vector<platform::Plugin> plugins;
  plugins.push_back(platform::single_instance_plugin(on_second_instance));
  plugins.push_back(platform::deep_link_plugin());
  plugins.push_back(platform::os_plugin());
  // The "loading" window is on the denylist, which keeps it out of the state handling that the
  // other windows get.
  plugins.push_back(platform::window_state_plugin({.flags = kWindowStateFlags, .denylist = {"loading"}}));
  plugins.push_back(platform::store_plugin());
  plugins.push_back(platform::dialog_plugin());
  plugins.push_back(platform::shell_plugin());
  plugins.push_back(platform::process_plugin());
  plugins.push_back(platform::opener_plugin());
  plugins.push_back(platform::clipboard_plugin());
  plugins.push_back(platform::http_plugin());
  plugins.push_back(platform::notification_plugin());
  plugins.push_back(webview_setup_plugin());
  plugins.push_back(platform::decorations_plugin());
  return plugins;
}

platform::Result<void> setup_hook(platform::App& app) {
  auto registry = std::make_shared<EventRegistry>();
  // The registry is filled before it is shared and before the start-up task is spawned, because
  // that task looks up the loading window's event name and treats a missing one as fatal.
  if (auto r = register_typed_events(*registry, collect_commands()); !r) platform::fatal(r.error());
  app.manage(registry);
  // Only spawned, not awaited, so setup returns without waiting for the server.
  app.spawn(initialize_app(app));
  return platform::ok();
}

void on_run_event(platform::App& app, platform::RunEvent event) {
  if (event != platform::RunEvent::Exit) return;
  std::cout << "Received Exit" << std::endl;
  kill_sidecar(app);
}

int run(std::vector<std::string> args, const RunCustomizer& customize) {
  // The environment is read by the toolkit and inherited by the web engine's processes: set
  // before either starts, while this is the only thread.
  platform::apply_render_defaults();
  platform::Builder builder;
  for (auto& plugin : application_plugins()) builder.plugin(std::move(plugin));
  builder.invoke_handler(invoke_handler).setup(setup_hook);
  builder.plugin(platform::updater_plugin());

  // The outer optional stays empty if the thread never stored a result, which the check below
  // tells apart from a generation error. The lambda writes to this local by reference, so
  // run_on_thread_with_stack must not return before the lambda has finished.
  std::optional<platform::Result<platform::Context>> context;
  auto spawned = run_on_thread_with_stack(kContextThreadStack, [&] { context = generate_context(packed_assets()); });
  if (!spawned) platform::fatal("unable to create thread with 8MiB stack");
  if (!context || !*context) {
    std::cerr << "the generated application context failed during creation: "
              << (context ? context->error() : std::string("no context")) << std::endl;
    std::exit(101);
  }

  // Runs after the defaults are in place and before build consumes the context, so a caller can
  // still change both; an empty customizer is skipped.
  if (customize) customize(builder, **context);
  auto app = builder.build(std::move(**context), std::move(args));
  if (!app) platform::fatal("error while running the application: " + app.error());
  int code = (*app)->run(on_run_event);
  return code;
}

}  // namespace larkspan
