// The command table as the page reaches it: exact names, argument readers, the permission
// tables, and immediate versus asynchronous answers.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "commands.hpp"
#include "context.hpp"
#include "platform/app.hpp"

namespace {

using platform::Json;

struct Answer {
  bool ok = false;
  Json value;
};

// Collects the answers a page would receive.
class FakePage {
 public:
  FakePage() {
    link_ = std::make_shared<platform::PageLink>();
    link_->webview_label = "main";
    link_->settle = [this](std::uint64_t id, bool ok, const Json& value) {
      std::lock_guard lock(mutex_);
      answers_[id] = Answer{ok, value};
      settled_on_worker_[id] = std::this_thread::get_id() != main_thread_;
      changed_.notify_all();
    };
    link_->send = [](std::uint64_t, const Json&) -> platform::Result<void> { return platform::ok(); };
  }

  Answer call(platform::App& app, const std::string& command, Json args) {
    std::uint64_t id = next_id_++;
    app.dispatch(platform::Invocation(app, command, std::move(args), link_, id));
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return answers_.count(id) > 0; });
    return answers_.count(id) ? answers_[id] : Answer{false, Json("no answer")};
  }

  bool settled_on_worker(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return settled_on_worker_[id];
  }
  std::uint64_t last_id() const { return next_id_ - 1; }

 private:
  std::shared_ptr<platform::PageLink> link_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Answer> answers_;
  std::map<std::uint64_t, bool> settled_on_worker_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  std::uint64_t next_id_ = 1;
};

class Dispatch : public testing::Test {
 protected:
  void SetUp() override {
    platform::Context context;
    context.product_name = "Larkspan";
    context.version = "1.1.53";
    context.identifier = "app.larkspan.test";
    context.permissions = larkspan::application_permissions();
    platform::Plugin clipboard;
    clipboard.name = "clipboard-manager";
    clipboard.commands["read_image"] = platform::immediate([](const platform::Invocation&) -> platform::Result<Json> {
      return Json(nullptr);
    });
    clipboard.commands["write_text"] = platform::immediate([](const platform::Invocation&) -> platform::Result<Json> {
      return Json("written");
    });
    platform::Builder builder;
    builder.plugin(std::move(clipboard)).invoke_handler(larkspan::invoke_handler);
    auto built = builder.build(std::move(context), {});
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
  }

  std::unique_ptr<platform::App> app;
  FakePage page;
};

TEST_F(Dispatch, NamesMatchExactlyAndCaseSensitively) {
  struct Case {
    const char* command;
    bool found;
  };
  for (auto c : {Case{"kill_sidecar", true}, Case{"Kill_sidecar", false}, Case{"kill_sidecar ", false},
                 Case{"KILL_SIDECAR", false}, Case{"kill", false}, Case{"", false}}) {
    Answer answer = page.call(*app, c.command, Json::object());
    if (c.found) {
      EXPECT_TRUE(answer.ok) << c.command << ": " << answer.value;
    } else {
      EXPECT_FALSE(answer.ok) << c.command;
      EXPECT_EQ(answer.value, Json("command " + std::string(c.command) + " not found")) << c.command;
    }
  }
}

TEST_F(Dispatch, ReadsArgumentsBeforeTheBodyRuns) {
  struct Case {
    const char* command;
    Json args;
    bool ok;
    Json value;
  };
  const Case cases[] = {
      {"check_app_exists", Json{{"appName", "code"}}, true, Json(true)},
      {"check_app_exists", Json::object(), false,
       Json("invalid args `appName` for command `check_app_exists`: missing required key appName")},
      {"check_app_exists", Json{{"appName", 5}}, false,
       Json("invalid args `appName` for command `check_app_exists`: invalid type: integer `5`, expected a string")},
      {"get_display_backend", Json{{"whatever", {1, 2}}}, true, Json(nullptr)},
      {"set_display_backend", Json{{"backend", "wayland"}}, true, Json(nullptr)},
      {"set_display_backend", Json{{"backend", "x11"}}, false,
       Json("invalid args `backend` for command `set_display_backend`: unknown variant `x11`, expected `wayland` or "
            "`auto`")},
      {"install_cli", Json::object(), false, Json("CLI installation is only supported on macOS & Linux")},
      // The application handle is the platform's; a payload key of that name is not read.
      {"get_startup_deep_links", Json{{"app", "ignored"}}, true, Json::array()},
  };
  for (const auto& c : cases) {
    Answer answer = page.call(*app, c.command, c.args);
    EXPECT_EQ(answer.ok, c.ok) << c.command << " " << c.args;
    EXPECT_EQ(answer.value, c.value) << c.command << " " << c.args;
  }
}

TEST_F(Dispatch, ImmediateCommandsAnswerInsideTheDispatcherAndAsynchronousOnesOnAWorker) {
  page.call(*app, "check_app_exists", Json{{"appName", "x"}});
  EXPECT_FALSE(page.settled_on_worker(page.last_id()));
  Answer answer = page.call(*app, "parse_markdown_command", Json{{"markdown", 7}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value,
            Json("invalid args `markdown` for command `parse_markdown_command`: invalid type: integer `7`, expected a "
                 "string"));
  EXPECT_TRUE(page.settled_on_worker(page.last_id()));
}

TEST_F(Dispatch, PluginCommandsPassThePermissionTables) {
  Answer allowed = page.call(*app, "plugin:clipboard-manager|read_image", Json::object());
  EXPECT_TRUE(allowed.ok) << allowed.value;
  Answer refused = page.call(*app, "plugin:clipboard-manager|write_text", Json{{"text", "x"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, Json("plugin:clipboard-manager|write_text not allowed by the application's permissions"));
  // Allowed by the tables, but this desktop has no tray.
  Answer unsupported = page.call(*app, "plugin:tray|new", Json::object());
  EXPECT_FALSE(unsupported.ok);
  EXPECT_EQ(unsupported.value, Json("tray.new is not supported on this platform"));
  // Neither allowed nor offered.
  Answer unknown = page.call(*app, "plugin:nosuch|thing", Json::object());
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value, Json("plugin:nosuch|thing not allowed by the application's permissions"));
  Answer malformed = page.call(*app, "plugin:clipboard-manager", Json::object());
  EXPECT_FALSE(malformed.ok);
}

TEST_F(Dispatch, AHandlerThatDropsItsInvocationStillAnswers) {
  platform::Context context;
  context.identifier = "app.larkspan.test";
  platform::Builder builder;
  builder.invoke_handler([](platform::Invocation& invocation) {
    platform::Invocation dropped = std::move(invocation);
    return true;
  });
  auto other = builder.build(std::move(context), {});
  ASSERT_TRUE(other);
  Answer answer = page.call(**other, "anything", Json::object());
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json("command anything ended without an answer"));
}

TEST(CommandTable, HoldsTheTenCommandsInOrder) {
  std::vector<std::string> names;
  for (const auto& command : larkspan::native_commands()) names.emplace_back(command.name);
  EXPECT_EQ(names, (std::vector<std::string>{"get_startup_deep_links", "kill_sidecar", "install_cli",
                                             "await_initialization", "get_default_server_url",
                                             "set_default_server_url", "get_display_backend",
                                             "set_display_backend", "parse_markdown_command",
                                             "check_app_exists"}));
}

}  // namespace
