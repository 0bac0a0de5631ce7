#include "lib.hpp"

#include <cstdio>
#include <iostream>
#include <optional>

#include "bindings.hpp"
#include "commands.hpp"
#include "context.hpp"
#include "context_thread.hpp"
#include "event_registry.hpp"
#include "packed_assets.hpp"
#include "windows.hpp"

namespace larkspan {

namespace {

platform::Plugin named(const char* name) {
  platform::Plugin plugin;
  plugin.name = name;
  return plugin;
}

}  // namespace

std::vector<platform::Plugin> application_plugins() {
  std::vector<platform::Plugin> plugins;
  plugins.push_back(named("single-instance"));
  plugins.push_back(named("deep-link"));
  plugins.push_back(named("os"));
  plugins.push_back(named("window-state"));
  plugins.push_back(named("store"));
  plugins.push_back(named("dialog"));
  plugins.push_back(named("shell"));
  plugins.push_back(named("process"));
  plugins.push_back(named("opener"));
  plugins.push_back(named("clipboard-manager"));
  plugins.push_back(named("http"));
  plugins.push_back(named("notification"));
  plugins.push_back(webview_setup_plugin());
  plugins.push_back(named("decorations"));
  return plugins;
}

platform::Result<void> setup_hook(platform::App& app) {
  auto registry = std::make_shared<EventRegistry>();
  if (auto r = register_typed_events(*registry, collect_commands()); !r) platform::fatal(r.error());
  app.manage(registry);
  // Until the initialisation task arrives, open the main window directly.
  if (auto window = create_main_window(app); !window) std::cerr << window.error() << std::endl;
  return platform::ok();
}

void on_run_event(platform::App& app, platform::RunEvent event) {
  if (event != platform::RunEvent::Exit) return;
  std::cout << "Received Exit" << std::endl;
  (void)app;
}

int run(std::vector<std::string> args) {
  platform::Builder builder;
  for (auto& plugin : application_plugins()) builder.plugin(std::move(plugin));
  builder.invoke_handler(invoke_handler).setup(setup_hook);
  builder.plugin(named("updater"));

  std::optional<platform::Result<platform::Context>> context;
  auto spawned = run_on_thread_with_stack(kContextThreadStack, [&] { context = generate_context(packed_assets()); });
  if (!spawned) platform::fatal("unable to create thread with 8MiB stack");
  if (!context || !*context) {
    std::cerr << "the generated application context failed during creation: "
              << (context ? context->error() : std::string("no context")) << std::endl;
    std::exit(101);
  }

  auto app = builder.build(std::move(**context), std::move(args));
  if (!app) platform::fatal("error while running the application: " + app.error());
  int code = (*app)->run(on_run_event);
  return code;
}

}  // namespace larkspan
