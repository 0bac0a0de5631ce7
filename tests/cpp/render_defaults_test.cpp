/*
 * Checks that a render node in a folder counts as a GPU, and that the defaults set without one
 * reach this process but not the environment meant for child programs. Temporary folders take the
 * place of the device folder, so the outcome does not depend on the machine. The second test
 * changes the real process environment, so the order of its steps matters.
 */
#include "platform/render_defaults.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/larkspan-dri-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  // The temporary stream is closed at the end of the statement, so the file exists once touch
  // returns.
  void touch(const std::string& name) const { std::ofstream(path_ + "/" + name).put('\n'); }

 private:
  std::string path_;
};

TEST(RenderDefaults, OnlyARenderNodeCountsAsAGpu) {
  TempDir dri;
  EXPECT_FALSE(platform::has_gpu_render_node(dri.path() + "/missing"));
  EXPECT_FALSE(platform::has_gpu_render_node(dri.path()));
  dri.touch("card0");  // a display controller alone renders nothing
  EXPECT_FALSE(platform::has_gpu_render_node(dri.path()));
  dri.touch("renderD128");
  EXPECT_TRUE(platform::has_gpu_render_node(dri.path()));
  EXPECT_TRUE(platform::render_defaults(true).empty());
  EXPECT_FALSE(platform::render_defaults(false).empty());
}

// Without a GPU the defaults are set unless the person chose otherwise, and programs the
// application starts see only the person's own choices.
TEST(RenderDefaults, KeepsThePersonsChoiceAndStaysOutOfChildren) {
  TempDir no_gpu;
  const char* name = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  auto inherits = [name] {
    auto inherited = platform::inherited_environment();
    // The = is part of the prefix, so a longer variable name with the same beginning does not
    // count.
    return std::any_of(inherited.begin(), inherited.end(),
                       [name](const std::string& e) { return e.starts_with(std::string(name) + "="); });
  };

  ::setenv(name, "0", 1);
  platform::apply_render_defaults(no_gpu.path());
  EXPECT_STREQ(std::getenv(name), "0");
  EXPECT_TRUE(inherits());

  ::unsetenv(name);
  platform::apply_render_defaults(no_gpu.path());
  ASSERT_NE(std::getenv(name), nullptr);
  EXPECT_STREQ(std::getenv(name), "1");
  EXPECT_FALSE(inherits());
  // PATH must still be there: an empty list would also have passed the check above.
  auto inherited = platform::inherited_environment();
  EXPECT_TRUE(std::any_of(inherited.begin(), inherited.end(), [](const std::string& e) { return e.starts_with("PATH="); }));
  ::unsetenv(name);
}

}  // namespace
