/*
 * Checks two sources of a server address: the one saved under defaultServerUrl in the settings
 * store, and the one worked out from an agent's JSON configuration. For the first, a fixture
 * builds an App and gives it a StoreCollection on a temporary folder, through which the setter and
 * getter work. For the second, the text passes through parse_agent_config and then
 * server_url_from_config.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/plugins/store.hpp"
#include "settings.hpp"

namespace fs = std::filesystem;

namespace {

class DefaultServerUrl : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("larkspan-settings-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so that each test starts
    // with an empty store.
    fs::remove_all(folder);
    fs::create_directories(folder);
    platform::Context context;
    context.identifier = "app.larkspan.test";
    platform::Builder builder;
    auto built = builder.build(std::move(context), {});
    ASSERT_TRUE(built);
    app = std::move(*built);
    // Has to happen before the test bodies run, since they reach the store through the App's
    // state.
    app->manage(std::make_shared<platform::StoreCollection>(folder));
  }
  void TearDown() override { fs::remove_all(folder); }

  std::unique_ptr<platform::App> app;
  fs::path folder;
};

TEST_F(DefaultServerUrl, SetThenGetAndNullRemovesTheKey) {
  ASSERT_TRUE(larkspan::set_default_server_url(*app, std::string("https://agent.example.com/api/")));
  auto url = larkspan::get_default_server_url(*app);
  // The result has two layers: the outer one tells whether reading worked, the inner optional
  // whether an address is set.
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, std::optional<std::string>("https://agent.example.com/api/"));
  ASSERT_TRUE(larkspan::set_default_server_url(*app, std::nullopt));
  url = larkspan::get_default_server_url(*app);
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, std::nullopt);
  // Looks at the file itself, because the getter alone could not tell a removed key from one saved
  // as null.
  std::ifstream in(folder / "ferncast.settings.dat");
  std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text.find("defaultServerUrl"), std::string::npos);
}

TEST_F(DefaultServerUrl, EmptyTextIsKeptAndANumberReadsAsNone) {
  ASSERT_TRUE(larkspan::set_default_server_url(*app, std::string("")));
  EXPECT_EQ(*larkspan::get_default_server_url(*app), std::optional<std::string>(""));
  std::ofstream(folder / "other") << "";
  // Goes round the setter, which takes only text, to store a number. The getter must report no
  // address and not an error.
  app->state<platform::StoreCollection>().open("ferncast.settings.dat").value()->set("defaultServerUrl", 4096);
  auto url = larkspan::get_default_server_url(*app);
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, std::nullopt);
}

TEST_F(DefaultServerUrl, ASaveFailureIsReportedAndTheChangeStaysInMemory) {
  ASSERT_TRUE(larkspan::get_default_server_url(*app));  // the store is open and empty
  // The store's folder turns into a file: every save must fail, even for root.
  fs::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  auto saved = larkspan::set_default_server_url(*app, std::string("http://x"));
  ASSERT_FALSE(saved);
  // rfind with position 0 tests for a prefix; the reason that follows it is left open.
  EXPECT_EQ(saved.error().rfind("Failed to save settings: ", 0), 0u) << saved.error();
  // The new address is still returned, so a failed save does not roll the change back.
  EXPECT_EQ(*larkspan::get_default_server_url(*app), std::optional<std::string>("http://x"));
  fs::remove(folder);
}

struct ConfigCase {
  const char* name;
  const char* text;
  std::optional<std::string> url;
};

class ServerUrlFromConfig : public testing::TestWithParam<ConfigCase> {};

TEST_P(ServerUrlFromConfig, Table) {
  auto config = larkspan::parse_agent_config(GetParam().text);
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(larkspan::server_url_from_config(*config), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerUrlFromConfig,
    testing::Values(ConfigCase{"port_only", R"({"server":{"port":4096}})", "http://127.0.0.1:4096"},
                    ConfigCase{"wildcard_v4", R"({"server":{"hostname":"0.0.0.0","port":4096}})", "http://127.0.0.1:4096"},
                    ConfigCase{"wildcard_v6", R"({"server":{"hostname":"::","port":4096}})", "http://[::1]:4096"},
                    ConfigCase{"bare_v6", R"({"server":{"hostname":"fe80::1","port":80}})", "http://[fe80::1]:80"},
                    ConfigCase{"bracketed_v6", R"({"server":{"hostname":"[::1]","port":80}})", "http://[::1]:80"},
                    ConfigCase{"empty_host", R"({"server":{"hostname":"","port":1}})", "http://:1"},
                    ConfigCase{"port_beyond_16_bits", R"({"server":{"port":70000}})", "http://127.0.0.1:70000"},
                    ConfigCase{"host_without_port", R"({"server":{"hostname":"example.com"}})", std::nullopt},
                    ConfigCase{"empty_object", "{}", std::nullopt},
                    ConfigCase{"null_server", R"({"server":null,"provider":{"x":[1,2]}})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks, tabs and line ends may follow the JSON, but other text makes the whole input fail, even
// though the part before it is valid.
TEST(ParseAgentConfig, TrailingLogLineIsAnError) {
  EXPECT_FALSE(larkspan::parse_agent_config("{\"server\":{\"port\":1}}\nINFO started\n"));
  EXPECT_TRUE(larkspan::parse_agent_config("{\"server\":{\"port\":1}}\n\t \r\n"));
}

}  // namespace
