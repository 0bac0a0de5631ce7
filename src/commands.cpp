/*
 * Maps the command names a page can call to native functions and turns their results into JSON. An
 * invocation is matched by name against a table; the handler found decodes the arguments it needs,
 * calls the function behind the command and answers with a value or with the error it got. The
 * table is built once and afterwards only read.
 */
#include "commands.hpp"

#include "bindings.hpp"
#include "cli.hpp"
#include "deep_links.hpp"
#include "init.hpp"
#include "markdown.hpp"
#include "platform/app.hpp"
#include "settings.hpp"
#include "sidecar.hpp"

namespace larkspan {

namespace {

using platform::Invocation;
using platform::Json;
using platform::Result;

// The bool in each row is written by hand and has to agree with the wrapper beside it: false with
// `immediate`, true with `asynchronous`. The names are literals because NativeCommand holds just a
// view of them.
std::vector<NativeCommand> build_table() {
  using platform::asynchronous;
  using platform::immediate;
  std::vector<NativeCommand> table;
  table.push_back({"get_startup_deep_links", false, immediate([](const Invocation& inv) -> Result<Json> {
                     // Taking empties the stored list, so a second call answers with an empty
                     // array unless new links have arrived in between.
                     return Json(take_startup_deep_links(inv.app()));
                   })});
  table.push_back({"kill_sidecar", false, immediate([](const Invocation& inv) -> Result<Json> {
                     kill_sidecar(inv.app());
                     return Json(nullptr);
                   })});
  table.push_back({"install_cli", false, immediate([](const Invocation&) -> Result<Json> {
                     auto installed = install_cli();
                     if (!installed) return std::move(installed).take_error();
                     return Json(*installed);
                   })});
  table.push_back({"await_initialization", true, asynchronous(await_initialization)});
  table.push_back({"get_default_server_url", false, immediate([](const Invocation& inv) -> Result<Json> {
                     auto url = get_default_server_url(inv.app());
                     // There are three outcomes: a failed read is an error, a saved address is a
                     // string, and no saved address is null.
                     if (!url) return std::move(url).take_error();
                     return *url ? Json(**url) : Json(nullptr);
                   })});
  // The invocation is taken by value so that it lives in the coroutine's frame and is still there
  // if the body runs after the call has returned.
  table.push_back({"set_default_server_url", true, asynchronous([](Invocation inv) -> platform::Task<Result<Json>> {
                     auto url = inv.arg<std::optional<std::string>>("url");
                     // Decoding comes before saving, so an argument that does not decode leaves
                     // the saved address as it was.
                     if (!url) co_return std::move(url).take_error();
                     auto saved = set_default_server_url(inv.app(), std::move(*url));
                     if (!saved) co_return std::move(saved).take_error();
                     co_return Json(nullptr);
                   })});
  table.push_back({"get_display_backend", false,
                   immediate([](const Invocation&) -> Result<Json> { return Json(nullptr); })});
  table.push_back({"set_display_backend", false, immediate([](const Invocation& inv) -> Result<Json> {
                     auto backend = inv.arg<LinuxDisplayBackend>("backend");
                     if (!backend) return std::move(backend).take_error();
                     return Json(nullptr);
                   })});
  // Asynchronous: the conversion runs on a worker of the run time, never on the main thread.
  table.push_back({"parse_markdown_command", true, asynchronous([](Invocation inv) -> platform::Task<Result<Json>> {
                     auto markdown = inv.arg<std::string>("markdown");
                     if (!markdown) co_return std::move(markdown).take_error();
                     co_return Json(parse_markdown(*markdown));
                   })});
  table.push_back({"check_app_exists", false, immediate([](const Invocation& inv) -> Result<Json> {
                     auto name = inv.arg<std::string>("appName");
                     if (!name) return std::move(name).take_error();
                     return Json(true);
                   })});
  return table;
}

}  // namespace

// The table is built on the first call; a static local is initialised once even when several
// threads arrive together.
const std::vector<NativeCommand>& native_commands() {
  static const std::vector<NativeCommand> table = build_table();
  return table;
}

bool invoke_handler(Invocation& invocation) {
  for (const auto& command : native_commands()) {
    if (command.name != invocation.command()) continue;
    // Ownership passes to the handler here, so after a true result the caller's invocation has
    // been moved from and must not be used again.
    command.run(std::move(invocation));
    return true;
  }
  return false;
}

}  // namespace larkspan
