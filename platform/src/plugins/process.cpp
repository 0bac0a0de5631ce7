/*
 * Builds two plug-ins, each made of a name, a page script and a table of commands. The commands of
 * the first end or restart the application through its App, while the second describes the host.
 * Most host answers are computed once, when the plug-in is built, but the locale is read from the
 * environment at every call and rewritten from POSIX form to a language tag.
 */
#include "platform/plugins/process.hpp"

#include <sys/utsname.h>

#include <cstdlib>

#include "platform/app.hpp"

namespace platform::scripts {
extern const std::string_view process;
extern const std::string_view os;
}  // namespace platform::scripts

namespace platform {

Plugin process_plugin() {
  Plugin plugin;
  plugin.name = "process";
  plugin.page_script = std::string(scripts::process);
  plugin.commands["exit"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto code = inv.arg<std::optional<std::int32_t>>("code");
    // An argument that cannot be read as an optional integer returns its error and the application
    // keeps running; an empty optional exits with 0.
    if (!code) return std::move(code).take_error();
    inv.app().exit(code->value_or(0));
    return Json(nullptr);
  });
  plugin.commands["restart"] = immediate([](const Invocation& inv) -> Result<Json> {
    inv.app().restart();
    return Json(nullptr);
  });
  return plugin;
}

std::optional<std::string> bcp47_locale(std::string_view posix) {
  // Cuts the encoding and modifier: "de_DE.UTF-8@euro" becomes "de_DE" and then "de-DE", while
  // "C.UTF-8" becomes "C", which names no language and yields nullopt.
  posix = posix.substr(0, posix.find_first_of(".@"));
  if (posix.empty() || posix == "C" || posix == "POSIX") return std::nullopt;
  std::string out(posix);
  for (char& c : out)
    if (c == '_') c = '-';
  return out;
}

namespace {

std::string machine() {
  utsname info{};
  if (::uname(&info) != 0) return "unknown";
  std::string arch = info.machine;
  if (arch == "amd64") return "x86_64";
  if (arch == "arm64") return "aarch64";
  return arch;
}

std::string release() {
  utsname info{};
  return ::uname(&info) == 0 ? std::string(info.release) : std::string();
}

Json current_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides, as in POSIX: LC_ALL=C gives null even
    // when LANG names a language.
    if (!value || !*value) continue;
    auto locale = bcp47_locale(value);
    return locale ? Json(*locale) : Json(nullptr);
  }
  return nullptr;
}

}  // namespace

Plugin os_plugin() {
  Plugin plugin;
  plugin.name = "os";
  plugin.page_script = std::string(scripts::os);
  auto constant = [](Json value) { return immediate([value](const Invocation&) -> Result<Json> { return value; }); };
  plugin.commands["os_type"] = constant("linux");
  plugin.commands["platform"] = constant("linux");
  plugin.commands["family"] = constant("unix");
  plugin.commands["exe_extension"] = constant("");
  plugin.commands["arch"] = constant(machine());
  plugin.commands["version"] = constant(release());
  plugin.commands["locale"] = immediate([](const Invocation&) -> Result<Json> { return current_locale(); });
  return plugin;
}

}  // namespace platform
