#pragma once
// How the web view paints on a machine without a GPU.
//
// Without a GPU render node every OpenGL call runs in Mesa's software rasteriser. WebKitGTK would
// then paint the page's tiles through that emulated GL and composite its layers with it, keeping
// GL textures, the rasteriser's copies of them and its compiled shaders (well over a third of the
// web process's memory for one idle window). Without a GPU the page is painted on the CPU into the
// window's buffer instead, with no compositing: the engine's CPU rasteriser, and compositing mode
// off. With a render node the engine's own defaults stay.
//
// Without compositing the engine answers a snapshot (WebDriver's screenshot) after the page's next
// paint, which an idle page never makes: whoever takes one makes the page paint (the end-to-end
// harness does). Drawing the frames with cairo in the toolkit (GDK_GL=disable) was measured too.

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
