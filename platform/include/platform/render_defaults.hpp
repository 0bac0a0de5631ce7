#pragma once
// How the web view paints on a machine without a GPU.
//
// Without a GPU render node every OpenGL call runs in Mesa's software rasteriser. WebKitGTK would
// then paint the page's tiles through that emulated GL, keeping GL textures and the rasteriser's
// own copies of them (about a third of the web process's memory for one idle window). Its CPU
// rasteriser paints the same pixels into plain memory; compositing stays as it is. With a render
// node the engine's own defaults stay.
//
// (Drawing the frames with cairo in the toolkit, GDK_GL=disable, would save about 30 MiB more, but
// WebDriver's snapshot of an idle page then never completes, as with the acceleration policy
// "never".)
#include <string>
#include <vector>

namespace platform {

struct EnvironmentDefault {
  const char* name;
  const char* value;
};

// The variables to set by default: none when the machine has a GPU render node.
std::vector<EnvironmentDefault> render_defaults(bool has_gpu_render_node);

// Whether `dri_dir` (normally /dev/dri) holds a render node ("renderD128", ...).
bool has_gpu_render_node(const std::string& dri_dir = "/dev/dri");

// Sets each default the environment does not already name, so a person's own choice holds.
// Call before any thread starts and before the toolkit is initialised.
void apply_render_defaults(const std::string& dri_dir = "/dev/dri");

// This process's environment ("NAME=value" entries) without the defaults set above: what the
// programs it starts inherit, so the choice made for the web view does not reach them.
std::vector<std::string> inherited_environment();

}  // namespace platform
