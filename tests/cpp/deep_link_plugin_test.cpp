// The deep-link plug-in: scheme settings and matching, the desktop entry, and registration that
// is idempotent and runs programs as argument lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/plugins/deep_link.hpp"

namespace {

namespace dl = platform::deep_link;
namespace fs = std::filesystem;
using platform::Json;

TEST(DeepLinkSchemes, ComeFromTheSettingsAndMatchIgnoringCase) {
  EXPECT_EQ(dl::configured_schemes(Json::parse(R"({"desktop": {"schemes": ["larkspan"]}})")),
            std::vector<std::string>{"larkspan"});
  EXPECT_EQ(dl::configured_schemes(Json::parse(R"({"desktop": ["a", "b"]})")), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(dl::configured_schemes(Json::object()).empty());

  const std::vector<std::string> schemes{"larkspan"};
  struct Case {
    const char* text;
    bool match;
  };
  for (auto c : {Case{"larkspan://open", true}, Case{"LarkSpan://x", true}, Case{"larkspan:", true},
                 Case{"ferncast://open", false}, Case{"xlarkspan://", false}, Case{"/larkspan://", false},
                 Case{"larkspan", false}, Case{":larkspan", false}})
    EXPECT_EQ(dl::has_scheme(c.text, schemes), c.match) << c.text;
  EXPECT_EQ(dl::links_in({"larkspan://program", "--x", "LARKSPAN://a", "ferncast://b"}, schemes),
            std::vector<std::string>{"LARKSPAN://a"});
}

TEST(DesktopEntry, QuotesTheProgramAndRefusesControlCharacters) {
  auto entry = dl::desktop_entry("Larkspan", "/opt/My Apps/lark\"span$1%", {"larkspan"});
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_NE(entry->find("\nExec=\"/opt/My Apps/lark\\\\\"span\\\\$1%%\" %u\n"), std::string::npos) << *entry;
  EXPECT_NE(entry->find("\nMimeType=x-scheme-handler/larkspan;\n"), std::string::npos);
  EXPECT_FALSE(dl::desktop_entry("Larkspan", "/opt/lark\nspan\nExec=evil", {"larkspan"}));
  EXPECT_FALSE(dl::desktop_entry("Larkspan", "/opt/larkspan", {"lark span"}));
}

class Registration : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("larkspan-dl-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    registration = {(folder / "applications").string(), "app.larkspan.test-handler.desktop",
                    "[Desktop Entry]\nMimeType=x-scheme-handler/larkspan;\n", {"larkspan"}};
  }
  void TearDown() override { fs::remove_all(folder); }

  // A desktop whose xdg-mime remembers the default handler it was given.
  dl::RunProgram fake_desktop(bool installed) {
    return [this, installed](const std::vector<std::string>& argv) -> platform::Result<std::optional<std::string>> {
      calls.push_back(argv);
      if (argv[0] != "xdg-mime" || !installed) return std::optional<std::string>{};
      if (argv[1] == "query") return std::optional<std::string>{default_handler + "\n"};
      if (fail_default) return platform::fail("xdg-mime failed with status 4");
      default_handler = argv[2];
      return std::optional<std::string>{""};
    };
  }

  fs::path folder;
  dl::Registration registration;
  std::vector<std::vector<std::string>> calls;
  std::string default_handler = "other.desktop";
  bool fail_default = false;
};

TEST_F(Registration, WritesTheEntrySetsTheDefaultAndIsIdempotent) {
  ASSERT_TRUE(dl::register_schemes(registration, fake_desktop(true)));
  std::ifstream in(folder / "applications" / registration.file_name);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), registration.entry);
  EXPECT_EQ(default_handler, registration.file_name);
  EXPECT_EQ(calls.back(), (std::vector<std::string>{"xdg-mime", "default", registration.file_name,
                                                    "x-scheme-handler/larkspan"}));
  calls.clear();
  ASSERT_TRUE(dl::register_schemes(registration, fake_desktop(true)));
  // Second run: the entry is unchanged and the default is ours, so only the query runs.
  EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"xdg-mime", "query", "default", "x-scheme-handler/larkspan"}}));
}

TEST_F(Registration, WithoutXdgMimeOnlyTheEntryIsWrittenAndAFailureIsReported) {
  EXPECT_TRUE(dl::register_schemes(registration, fake_desktop(false)));
  EXPECT_TRUE(fs::exists(folder / "applications" / registration.file_name));
  fail_default = true;
  auto failed = dl::register_schemes(registration, fake_desktop(true));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "xdg-mime failed with status 4");
}

TEST(RunProgram, PassesArgumentsUnchangedWithoutAShell) {
  auto out = dl::run_program({"printf", "%s|", "a b", "$(echo no)", ";x"});
  ASSERT_TRUE(out) << out.error();
  ASSERT_TRUE(*out);
  EXPECT_EQ(**out, "a b|$(echo no)|;x|");
  auto missing = dl::run_program({"larkspan-no-such-program-here"});
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_FALSE(dl::run_program({"false"}));
}

}  // namespace
