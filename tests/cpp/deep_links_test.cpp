// Deep links of the command line: the argument filter, the list the page drains, and a later
// launch's hand-over.
#include <gtest/gtest.h>

#include <sstream>

#include "commands.hpp"
#include "deep_links.hpp"
#include "platform/app.hpp"

namespace {

using larkspan::filter_deep_link_args;
using platform::Json;

TEST(FilterDeepLinkArgs, TrimsInOrderAndKeepsOnlyTheTwoSchemesInTheirCase) {
  struct Case {
    std::string arg;
    std::string printed;   // the trimmed text as printed
    bool kept;
  };
  const Case cases[] = {
      {"larkspan://open?x=1", "larkspan://open?x=1", true},
      {"\"LARKSPAN://open?x=1\"", "LARKSPAN://open?x=1", true},            // quotes gone, case kept
      {"' ferncast://open-project?directory=/a'", " ferncast://open-project?directory=/a", false},  // blank stays
      {"  'ferncast://open-project?directory=/a'  ", "ferncast://open-project?directory=/a", true},
      {"'\"larkspan://a\"'", "larkspan://a", true},                     // single quotes first, then double
      {"\"'larkspan://b'\"", "'larkspan://b'", false},                   // double quotes come off after single ones
      {"''larkspan://c''", "larkspan://c", true},                        // every quote at each end
      {"larkspan:/x", "larkspan:/x", false},                             // one slash
      {"larkspan://", "larkspan://", true},                              // the bare prefix, 11 characters
      {"FernCast://Login?Code=AbC", "FernCast://Login?Code=AbC", true},
      {"\t\u00a0larkspan://tabbed\u3000\n", "larkspan://tabbed", true},  // Unicode white space too
      {"https://larkspan.app", "https://larkspan.app", false},
      {"/usr/bin/larkspan", "/usr/bin/larkspan", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    auto kept = filter_deep_link_args({c.arg}, out);
    EXPECT_EQ(out.str(), "[deep-link] evaluating argument: '" + c.printed + "'\n") << c.arg;
    if (c.kept) EXPECT_EQ(kept, std::vector<std::string>{c.printed}) << c.arg;
    else EXPECT_TRUE(kept.empty()) << c.arg;
  }
}

TEST(FilterDeepLinkArgs, KeepsArgumentOrderAndPrintsEveryArgument) {
  std::ostringstream out;
  auto kept = filter_deep_link_args({"/bin/larkspan", "ferncast://b", "--flag", "larkspan://a"}, out);
  EXPECT_EQ(kept, (std::vector<std::string>{"ferncast://b", "larkspan://a"}));
  const std::string printed = out.str();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 4);
}

TEST(DebugList, QuotesAndEscapesEachText) {
  EXPECT_EQ(larkspan::debug_list({}), "[]");
  EXPECT_EQ(larkspan::debug_list({"larkspan://a", "b\"c\\d"}), "[\"larkspan://a\", \"b\\\"c\\\\d\"]");
}

class StartupLinks : public testing::Test {
 protected:
  void SetUp() override {
    platform::Context context;
    context.product_name = "Larkspan";
    context.identifier = "app.larkspan.test";
    auto built = platform::Builder().build(std::move(context), {});
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
  }

  // Calls the page command get_startup_deep_links and returns its answer.
  Json drain() {
    Json answer;
    auto link = std::make_shared<platform::PageLink>();
    link->settle = [&](std::uint64_t, bool ok, const Json& value) { answer = ok ? value : Json("rejected"); };
    platform::Invocation invocation(*app, "get_startup_deep_links", Json::object(), link, 1);
    EXPECT_TRUE(larkspan::invoke_handler(invocation));
    return answer;
  }

  std::unique_ptr<platform::App> app;
};

TEST_F(StartupLinks, AnswerEmptyAndIgnorePushesWhileNotRegistered) {
  larkspan::push_startup_deep_links(*app, {"larkspan://a"});
  EXPECT_EQ(drain(), Json::array());
}

TEST_F(StartupLinks, AreDeliveredOnceInOrder) {
  app->manage(std::make_shared<larkspan::StartupDeepLinks>());
  larkspan::push_startup_deep_links(*app, {"larkspan://a"});
  larkspan::push_startup_deep_links(*app, {});
  larkspan::push_startup_deep_links(*app, {"ferncast://b", "larkspan://c"});
  EXPECT_EQ(drain(), Json({"larkspan://a", "ferncast://b", "larkspan://c"}));
  EXPECT_EQ(drain(), Json::array());
}

TEST_F(StartupLinks, StartUpCollectsTheProcessArgumentsAfterTheProgramPath) {
  std::ostringstream ignored;
  auto* saved = std::cout.rdbuf(ignored.rdbuf());
  auto links = larkspan::collect_startup_deep_links({"larkspan://program-path", "LARKSPAN://Up", "'ferncast://q'", "/a/file"});
  std::cout.rdbuf(saved);
  EXPECT_EQ(links, (std::vector<std::string>{"LARKSPAN://Up", "ferncast://q"}));
}

TEST_F(StartupLinks, ASecondLaunchKeepsItsLinksEvenWithoutAMainWindow) {
  app->manage(std::make_shared<larkspan::StartupDeepLinks>());
  std::ostringstream printed;
  auto* saved = std::cout.rdbuf(printed.rdbuf());
  larkspan::on_second_instance(*app, {"/bin/larkspan", "\"larkspan://open?x=1\"", "--x"}, "/home/u");
  larkspan::on_second_instance(*app, {"/bin/larkspan"}, "/home/u");
  std::cout.rdbuf(saved);
  EXPECT_EQ(drain(), Json({"larkspan://open?x=1"}));
  EXPECT_NE(printed.str().find("[deep-link] single_instance link detected: [\"larkspan://open?x=1\"]\n"),
            std::string::npos);
  // One detection line only: the launch without links prints its evaluation lines and nothing more.
  EXPECT_EQ(printed.str().find("link detected", printed.str().find("link detected") + 1), std::string::npos);
}

}  // namespace
