#include "windows.hpp"

namespace larkspan {

platform::Result<platform::Window> create_main_window(platform::App& app) {
  if (auto existing = app.window("main")) return *existing;
  platform::WindowOptions options;
  options.label = "main";
  options.url = "/";
  options.title = "Larkspan";
  options.width = 1280;
  options.height = 800;
  return app.create_window(options);
}

}  // namespace larkspan
