// The main window: its settings, its init script, and its placement saver (a capacity-1 queue and
// a delay, driven here by a manual clock: the delay is a gate the test opens, on a single-threaded
// context).
#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "windows.hpp"

namespace {

using platform::WindowEvent;
using platform::WindowEventKind;

class Saver : public testing::Test {
 protected:
  void SetUp() override {
    channel = larkspan::window_state_channel(io.get_executor());
    larkspan::SaverHooks hooks{
        [this]() -> platform::Task<void> {
          // Sleeping: wait until the test lets the delay pass.
          ++sleeping;
          auto [error] = co_await gate->async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
          (void)error;
          --sleeping;
        },
        [this]() -> platform::Result<void> {
          ++saves;
          if (fail_saves) return platform::fail("no main loop");
          return platform::ok();
        },
    };
    gate = std::make_shared<larkspan::WindowStateChannel>(io.get_executor(), 16);
    boost::asio::co_spawn(io, larkspan::window_state_saver(channel, hooks),
                          [this](std::exception_ptr) { ended = true; });
    io.poll();
  }

  void event(WindowEventKind kind, const std::string& label = "main") {
    larkspan::on_window_event(*channel, "main", WindowEvent{label, kind});
    io.poll();
  }
  void let_delay_pass() {
    (void)gate->try_send(boost::system::error_code{});
    io.poll();
  }

  boost::asio::io_context io;
  std::shared_ptr<larkspan::WindowStateChannel> channel, gate;
  int saves = 0, sleeping = 0;
  bool fail_saves = false, ended = false;
};

TEST_F(Saver, ABurstOfTenResizesGivesAtMostTwoSaves) {
  for (int i = 0; i < 10; ++i) event(WindowEventKind::Resized);
  EXPECT_EQ(saves, 0);  // nothing before the delay
  EXPECT_EQ(sleeping, 1);
  let_delay_pass();
  EXPECT_EQ(saves, 1);
  // One signal of the burst stayed pending: exactly one more cycle, then quiet.
  EXPECT_EQ(sleeping, 1);
  let_delay_pass();
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(sleeping, 0);
  let_delay_pass();
  EXPECT_EQ(saves, 2);
}

TEST_F(Saver, EventsDuringTheDelayAreNotMergedIntoTheRunningCycle) {
  event(WindowEventKind::Moved);
  let_delay_pass();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(sleeping, 0);
  event(WindowEventKind::Moved);
  EXPECT_EQ(sleeping, 1);
  event(WindowEventKind::Resized);  // during the sleep: pending
  let_delay_pass();
  let_delay_pass();
  EXPECT_EQ(saves, 3);
}

TEST_F(Saver, OtherEventsAndOtherWindowsSaveNothing) {
  for (auto kind : {WindowEventKind::Focused, WindowEventKind::CloseRequested, WindowEventKind::ThemeChanged,
                    WindowEventKind::ScaleChanged})
    event(kind);
  event(WindowEventKind::Resized, "loading");
  let_delay_pass();
  EXPECT_EQ(sleeping, 0);
  EXPECT_EQ(saves, 0);
}

TEST_F(Saver, AFailedHandOverIsDroppedAndTheSaverGoesOn) {
  fail_saves = true;
  event(WindowEventKind::Resized);
  let_delay_pass();
  event(WindowEventKind::Resized);
  let_delay_pass();
  EXPECT_EQ(saves, 2);
  EXPECT_FALSE(ended);
}

TEST_F(Saver, EndsWhenTheWindowIsDestroyedAndLaterSignalsAreDropped) {
  event(WindowEventKind::Destroyed);
  EXPECT_TRUE(ended);
  event(WindowEventKind::Resized);  // must not block or throw
  EXPECT_EQ(saves, 0);
}

TEST(MainWindowInitScript, IsTheExactText) {
  EXPECT_EQ(larkspan::main_window_init_script,
            "\n" + std::string(12, ' ') + "window.__FERNCAST__ ?\?= {};\n" + std::string(12, ' ') +
                "window.__FERNCAST__.updaterEnabled = true;\n" + std::string(10, ' '));
  // A build without an update endpoint says so to the page.
  std::string disabled = larkspan::main_window_init_script_for(false);
  EXPECT_NE(disabled.find("window.__FERNCAST__.updaterEnabled = false;\n"), std::string::npos);
  EXPECT_EQ(larkspan::main_window_init_script_for(true), larkspan::main_window_init_script);
}

TEST(MainWindowOptions, FollowTheirOrderWithDecorationsOnAndTheDataFolderUnderTheConfiguration) {
  platform::Context context;
  context.product_name = "Larkspan";
  context.identifier = "app.larkspan.test";
  auto app = platform::Builder().build(std::move(context), {});
  ASSERT_TRUE(app) << app.error();
  auto options = larkspan::main_window_options(**app);
  EXPECT_EQ(options.label, "main");
  EXPECT_EQ(options.url, "/");
  EXPECT_EQ(options.title, "Larkspan");
  EXPECT_TRUE(options.maximized);
  EXPECT_TRUE(options.visible);
  EXPECT_TRUE(options.decorations);  // the later setting wins over the common "off"
  EXPECT_FALSE(options.drag_drop_handler);
  EXPECT_FALSE(options.zoom_hotkeys);
  EXPECT_EQ(options.data_directory, (*app)->paths().config_root + "/Larkspan");
  EXPECT_TRUE(options.browser_arguments.empty());  // WebView2 only
  // No update endpoint in this context: updates are off.
  EXPECT_EQ(options.init_scripts, std::vector<std::string>{larkspan::main_window_init_script_for(false)});
}

}  // namespace
