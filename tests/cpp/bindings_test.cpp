// The shared types' JSON forms and readers, the binding descriptions, the typed-event registry
// and the generated page module.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "bindings.hpp"
#include "bindings_typescript.hpp"
#include "name_case.hpp"

namespace {

using larkspan::Json;

// Comparing the text pins the key order, which a comparison of parsed objects need not do. A
// missing password must appear as null and not be left out.
TEST(SharedTypesTest, ServerReadyDataAlwaysWritesBothKeysUrlFirst) {
  EXPECT_EQ(larkspan::to_json_text(larkspan::ServerReadyData{"http://127.0.0.1:4096", std::nullopt}),
            R"({"url":"http://127.0.0.1:4096","password":null})");
  EXPECT_EQ(larkspan::to_json_text(larkspan::ServerReadyData{"http://h:1", "0f8e"}),
            R"({"url":"http://h:1","password":"0f8e"})");
  EXPECT_EQ(larkspan::to_json(larkspan::ServerReadyData{"u", std::nullopt}),
            Json::parse(R"({"url":"u","password":null})"));
}

// The enumerators are written in snake case, so ServerWaiting becomes "server_waiting".
TEST(SharedTypesTest, InitStepIsAnObjectWithOnlyThePhase) {
  EXPECT_EQ(larkspan::to_json_text(larkspan::InitStep::ServerWaiting), R"({"phase":"server_waiting"})");
  EXPECT_EQ(larkspan::to_json_text(larkspan::InitStep::SqliteWaiting), R"({"phase":"sqlite_waiting"})");
  EXPECT_EQ(larkspan::to_json_text(larkspan::InitStep::Done), R"({"phase":"done"})");
}

TEST(SharedTypesTest, SendInitStepWritesThroughTheChannelAndReturnsItsFailure) {
  std::vector<std::pair<std::uint64_t, Json>> sent;
  bool page_gone = false;
  auto link = std::make_shared<platform::PageLink>();
  link->send = [&](std::uint64_t channel, const Json& message) -> platform::Result<void> {
    if (page_gone) return platform::fail("the page has gone");
    sent.emplace_back(channel, message);
    return platform::ok();
  };
  // The 7 is arbitrary; it must arrive unchanged as the first argument of the link's send
  // function.
  platform::Channel events(link, 7);

  ASSERT_TRUE(larkspan::send_init_step(events, larkspan::InitStep::Done));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 7u);
  EXPECT_EQ(sent[0].second.dump(), R"({"phase":"done"})");

  // From here the link refuses messages, and its error text must reach the caller unaltered.
  page_gone = true;
  EXPECT_EQ(larkspan::send_init_step(events, larkspan::InitStep::Done).error(), "the page has gone");
}

// dump() keeps the JSON quotes, so the expected text includes them. An empty optional is written
// as null.
TEST(SharedTypesTest, DisplayBackendWrittenAsBareStringsOrNull) {
  EXPECT_EQ(larkspan::to_json(larkspan::LinuxDisplayBackend::Wayland).dump(), R"("wayland")");
  EXPECT_EQ(larkspan::to_json(larkspan::LinuxDisplayBackend::Auto).dump(), R"("auto")");
  EXPECT_EQ(larkspan::to_json(std::optional<larkspan::LinuxDisplayBackend>{}).dump(), "null");
}

// Besides the bare string, an object whose single key names the variant and holds null is
// accepted. Matching is case-sensitive, and the rejected name is quoted as given, so an empty
// string yields "unknown variant ``".
TEST(SharedTypesTest, DisplayBackendReader) {
  using larkspan::LinuxDisplayBackend;
  EXPECT_EQ(*platform::read_json<LinuxDisplayBackend>(Json("wayland")), LinuxDisplayBackend::Wayland);
  EXPECT_EQ(*platform::read_json<LinuxDisplayBackend>(Json("auto")), LinuxDisplayBackend::Auto);
  EXPECT_EQ(*platform::read_json<LinuxDisplayBackend>(Json{{"wayland", nullptr}}), LinuxDisplayBackend::Wayland);
  for (const char* name : {"x11", "AUTO", ""}) {
    EXPECT_EQ(platform::read_json<LinuxDisplayBackend>(Json(name)).error(),
              std::string("unknown variant `") + name + "`, expected `wayland` or `auto`");
  }
}

struct PayloadCase {
  std::string text;
  std::string error;  // empty: accepted
};

TEST(SharedTypesTest, LoadingWindowCompletePayload) {
  const PayloadCase cases[] = {
      {"null", ""},
      {"null\n", ""},
      {" \t\r\nnull \t\r\n", ""},
      {"{}", "invalid type: map, expected unit struct LoadingWindowComplete"},
      {"[]", "invalid type: sequence, expected unit struct LoadingWindowComplete"},
      {"false", "invalid type: boolean `false`, expected unit struct LoadingWindowComplete"},
      {"\"null\"", "invalid type: string \"null\", expected unit struct LoadingWindowComplete"},
      {"null null", "trailing characters at line 1 column 6"},
      {"null\n;", "trailing characters at line 2 column 1"},
  };
  for (const auto& c : cases) {
    auto read = larkspan::read_loading_window_complete(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(read) << c.text << ": " << read.error();
    } else {
      // The assertion leaves the test here, because error() is only meaningful on a failed result.
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error(), c.error) << c.text;
    }
  }
  // Empty input must fail too, but its message is left open, so this stays outside the table.
  EXPECT_FALSE(larkspan::read_loading_window_complete(""));
}

// The last three fields have defaults, so a row that expects an error can stop after the text.
// has_server tells an absent section from an empty one: {"server":{}} sets it while both fields
// stay empty.
struct ConfigCase {
  std::string name;
  std::string text;
  std::string error;  // empty: accepted
  bool has_server = false;
  std::optional<std::string> hostname;
  std::optional<std::uint32_t> port;
};

TEST(AgentConfigTest, ReadsServerSection) {
  // The port is limited only by its 32-bit type: 4294967295 is read and 4294967296 refused, while
  // 70000 is kept, so a caller cannot take the value for a valid TCP port. Unknown keys are
  // skipped, but a repeated known key is an error. In the row with two values the first object
  // takes 21 characters and a blank follows, which puts the second at column 23.
  const ConfigCase cases[] = {
      {"hostname only", R"({"server":{"hostname":"0.0.0.0"}})", "", true, "0.0.0.0", std::nullopt},
      {"other keys ignored",
       R"({"$schema":"x","provider":{"a":{"models":[1,2,{"deep":null}]},"b":false},)"
       R"("server":{"port":4096,"cors":["*"],"mdns":true},"theme":7})",
       "", true, std::nullopt, 4096},
      {"port above 65535 kept", R"({"server":{"port":70000}})", "", true, std::nullopt, 70000},
      {"largest port", R"({"server":{"port":4294967295}})", "", true, std::nullopt, 4294967295u},
      {"null fields", R"({"server":{"hostname":null,"port":null}})", "", true, std::nullopt, std::nullopt},
      {"no server", R"({"provider":{}})", "", false},
      {"null server", R"({"server":null})", "", false},
      {"blanks around", " \r\n\t{\"server\":{}}\n\n", "", true},
      {"port too large", R"({"server":{"port":4294967296}})",
       "invalid value: integer `4294967296`, expected u32"},
      {"negative port", R"({"server":{"port":-1}})", "invalid value: integer `-1`, expected u32"},
      {"fractional port", R"({"server":{"port":1.5}})", "invalid type: floating point `1.5`, expected u32"},
      {"port as text", R"({"server":{"port":"4096"}})", "invalid type: string \"4096\", expected u32"},
      {"hostname not text", R"({"server":{"hostname":5}})", "invalid type: integer `5`, expected a string"},
      {"server not an object", R"({"server":true})",
       "invalid type: boolean `true`, expected struct ServerConfig"},
      {"config not an object", R"([{"server":{}}])", "invalid type: sequence, expected struct Config"},
      {"config is null", "null", "invalid type: null, expected struct Config"},
      {"second value after the config", R"({"server":{"port":1}} {"server":{"port":2}})",
       "trailing characters at line 1 column 23"},
      {"text after the config", "{}\nProvider list loaded", "trailing characters at line 2 column 1"},
      {"duplicate server", R"({"server":{},"server":{"port":1}})", "duplicate field `server`"},
      {"duplicate port", R"({"server":{"port":1,"port":2}})", "duplicate field `port`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = larkspan::read_agent_config(c.text);
    if (!c.error.empty()) {
      ASSERT_FALSE(config);
      EXPECT_EQ(config.error(), c.error);
      // A refused config holds no value, so the checks below must not run for it.
      continue;
    }
    ASSERT_TRUE(config) << config.error();
    // Stops the test on a mismatch, because the lines below dereference the section whenever the
    // row expects one.
    ASSERT_EQ(config->server.has_value(), c.has_server);
    if (!c.has_server) continue;
    EXPECT_EQ(config->server->hostname, c.hostname);
    EXPECT_EQ(config->server->port, c.port);
  }
}

// A run of capitals stays one word up to the capital that starts the next, so "HTTPServerReady"
// splits into "http", "server" and "ready". A digit stays with the word before it, as in "utf8".
TEST(EventNamingTest, KebabCaseOfTheTypeName) {
  const std::pair<const char*, const char*> cases[] = {
      {"LoadingWindowComplete", "loading-window-complete"},
      {"ServerReady", "server-ready"},
      {"HTTPServerReady", "http-server-ready"},
      {"Utf8Decoded", "utf8-decoded"},
      {"Done", "done"},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(larkspan::event_name_for_type(type), name);
  EXPECT_EQ(larkspan::plugin_event_name("deep-link", "new-url"), "plugin:deep-link:new-url");
}

// Lookup goes by type name, while the stored name carries the plug-in prefix when a plug-in was
// given. The application's own event keeps an empty plug-in field.
TEST(EventRegistryTest, RegisteredEventsAreFoundByType) {
  larkspan::EventRegistry registry;
  ASSERT_TRUE(larkspan::register_typed_events(registry, larkspan::collect_commands()));
  EXPECT_EQ(*larkspan::LoadingWindowComplete::event_name(registry), "loading-window-complete");

  ASSERT_TRUE(registry.register_event("UrlOpened", "url-opened", "deep-link"));
  EXPECT_EQ(*registry.name_of("UrlOpened"), "plugin:deep-link:url-opened");
  EXPECT_EQ(registry.find("UrlOpened")->plugin, "deep-link");
  EXPECT_FALSE(registry.find("LoadingWindowComplete")->plugin);
  // The prefix keeps a plug-in's event apart from the application's own of the same name.
  EXPECT_TRUE(registry.register_event("Other", "loading-window-complete", "window"));
}

TEST(EventRegistryTest, DuplicateNamesAndMissingTypesFail) {
  larkspan::EventRegistry registry;
  ASSERT_TRUE(larkspan::register_typed_events(registry, larkspan::collect_commands()));
  // The second registration is refused because of the event name, not the type: "Elsewhere" below
  // is a new type and fails with the same text.
  EXPECT_EQ(larkspan::register_typed_events(registry, larkspan::collect_commands()).error(),
            "Another event with name loading-window-complete is already registered!");
  EXPECT_EQ(registry.register_event("Elsewhere", "loading-window-complete").error(),
            "Another event with name loading-window-complete is already registered!");

  // A lookup that fails reports the event name and not the type name, even though the registry is
  // searched by type.
  larkspan::EventRegistry empty;
  EXPECT_EQ(larkspan::LoadingWindowComplete::event_name(empty).error(),
            "Event loading-window-complete not found in registry!");
}

// Eight threads each try the same 200 names, 1600 attempts in all, and one attempt per name may
// succeed. The check for a duplicate and the insertion therefore have to be one step; if two
// threads could pass the check together, the count would exceed 200.
TEST(EventRegistryTest, ConcurrentRegistrationsOfOneNameLetExactlyOneThrough) {
  larkspan::EventRegistry registry;
  std::atomic<int> accepted = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // The thread number is captured by value because the loop goes on changing it. The registry
    // and the counter are shared by reference, which is why all threads are joined before the
    // count is read.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 200; ++round) {
        std::string name = "event-" + std::to_string(round);
        if (registry.register_event("Type" + std::to_string(i), name)) ++accepted;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(accepted.load(), 200);
}

// EXPECT_DEATH runs the lambda in a child process and matches its standard error, so the parent
// survives. If the lookup succeeded, the lambda would return and the test would fail.
TEST(EventRegistryDeathTest, CallersEndTheProcessWithTheRegistryText) {
  larkspan::EventRegistry registry;
  auto lookup_or_die = [&] {
    auto name = larkspan::LoadingWindowComplete::event_name(registry);
    if (!name) platform::fatal(name.error());
  };
  EXPECT_DEATH(lookup_or_die(), "Event loading-window-complete not found in registry!");
}

TEST(BindingDescriptionsTest, TenCommandsInRegistrationOrder) {
  struct Expected {
    const char* name;
    const char* page_name;
    bool asynchronous;
    // The name is the parameter's own and the key is what the page sends: app_name is passed as
    // appName.
    std::vector<std::pair<std::string, std::string>> parameters;  // name, key
    // A fallible command must have an error type, and that type must be "string"; the others must
    // have none.
    bool fallible;
  };
  const Expected expected[] = {
      {"get_startup_deep_links", "getStartupDeepLinks", false, {}, false},
      {"kill_sidecar", "killSidecar", false, {}, false},
      {"install_cli", "installCli", false, {}, true},
      {"await_initialization", "awaitInitialization", true, {{"events", "events"}}, true},
      {"get_default_server_url", "getDefaultServerUrl", false, {}, true},
      {"set_default_server_url", "setDefaultServerUrl", true, {{"url", "url"}}, true},
      {"get_display_backend", "getDisplayBackend", false, {}, false},
      {"set_display_backend", "setDisplayBackend", false, {{"backend", "backend"}}, true},
      {"parse_markdown_command", "parseMarkdownCommand", true, {{"markdown", "markdown"}}, true},
      {"check_app_exists", "checkAppExists", false, {{"app_name", "appName"}}, false},
  };
  auto bindings = larkspan::collect_commands();
  // The sizes must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(bindings.commands.size(), std::size(expected));
  for (std::size_t i = 0; i < bindings.commands.size(); ++i) {
    const auto& command = bindings.commands[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(command.name, expected[i].name);
    // The page name is derived from the command name, so get_startup_deep_links must give
    // getStartupDeepLinks.
    EXPECT_EQ(larkspan::lower_camel_case(command.name), expected[i].page_name);
    EXPECT_EQ(command.asynchronous, expected[i].asynchronous);
    ASSERT_EQ(command.parameters.size(), expected[i].parameters.size());
    for (std::size_t p = 0; p < command.parameters.size(); ++p) {
      EXPECT_EQ(command.parameters[p].name, expected[i].parameters[p].first);
      EXPECT_EQ(command.parameters[p].key, expected[i].parameters[p].second);
    }
    EXPECT_EQ(command.error_type.has_value(), expected[i].fallible);
    if (command.error_type) {
      EXPECT_EQ(*command.error_type, "string");
    }
  }
  ASSERT_EQ(bindings.events.size(), 1u);
  EXPECT_EQ(bindings.events[0].type_name, "LoadingWindowComplete");
  EXPECT_EQ(bindings.events[0].event_name, "loading-window-complete");
}

// A file that cannot be opened gives an empty string without an error, so the caller checks first
// that it exists.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(GeneratedBindingsTest, CheckedInModuleMatchesTheDescriptions) {
  // The path starts from this source file's location, so the source tree must still be there when
  // the test runs.
  auto module = std::filesystem::path(__FILE__).parent_path() / "../../web/src/desktop/bindings.ts";
  ASSERT_TRUE(std::filesystem::exists(module)) << module;
  // Comparing inside EXPECT_TRUE makes a mismatch print the instructions below and not both
  // complete texts. Any byte of difference counts, line endings included.
  EXPECT_TRUE(read_file(module) == larkspan::render_typescript_bindings(larkspan::collect_commands()))
      << "web/src/desktop/bindings.ts is out of date with the shell's binding descriptions. "
         "Regenerate it from the repository root with:\n"
         "  cmake --build <build-dir> --target larkspan-gen-bindings && "
         "<build-dir>/tools/larkspan-gen-bindings > web/src/desktop/bindings.ts";
}

}  // namespace
