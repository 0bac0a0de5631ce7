// The placement file: what a save keeps of a maximised window, hand-edited and broken files, and
// the atomic replacement.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/plugins/window_state.hpp"

namespace {

namespace ws = platform::window_state;
namespace fs = std::filesystem;

// Gives empty text when the file cannot be opened, so a missing file shows up as a mismatch in the
// comparison.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test an empty folder named after the process and the test, so parallel runs do not
// see each other's files.
class WindowStateFile : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("larkspan-ws-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run with the same process id may have left files here, and names() would list
    // them.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path folder;
};

TEST(WindowStateMerge, KeepsTheNormalPlacementWhileMaximisedOrMinimised) {
  ws::Placement normal = ws::merge({}, {900, 640, 120, 90, false, false, false}, 39);
  EXPECT_EQ(normal, (ws::Placement{900, 640, 120, 90, false, false}));

  // All cases start from the same normal placement, 900 by 640 at 120, 90. Maximised or full
  // screen changes just its flag, so the 1600 by 1000 seen on screen is not stored. A minimised
  // window's 0 by 0 at -32000 is ignored altogether, while an ordinary move to 300, 200 is taken
  // over.
  struct Case {
    const char* what;
    ws::Observed now;
    ws::Placement expected;
  };
  const Case cases[] = {
      {"maximised", {1600, 1000, 0, 0, true, false, false}, {900, 640, 120, 90, true, false}},
      {"full screen", {1600, 1000, 0, 0, false, true, false}, {900, 640, 120, 90, false, true}},
      {"minimised", {0, 0, -32000, -32000, false, false, true}, {900, 640, 120, 90, false, false}},
      {"moved", {900, 640, 300, 200, false, false, false}, {900, 640, 300, 200, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(ws::merge(normal, c.now, 39), c.expected) << c.what;

  // Without a size flag the size is left alone; a first sight of a maximised window is all there is.
  EXPECT_EQ(ws::merge(normal, {10, 10, 5, 5, false, false, false}, ws::kPosition).width, 900);
  EXPECT_EQ(ws::merge({}, {1600, 1000, 0, 0, true, false, false}, 39), (ws::Placement{1600, 1000, 0, 0, true, false}));
}

TEST(WindowStateParse, DropsBadFieldsOneByOneAndRefusesWhatIsNotAPlacementFile) {
  auto parsed = ws::parse(R"({"main": {"width": 900, "height": "640", "x": -20, "y": 30, "maximized": 1,
                              "fullscreen": false}, "other": {"width": 999999999, "height": 10}})");
  ASSERT_TRUE(parsed) << parsed.error();
  // Width and height stand or fall together: the height is a string, so the valid 900 goes as
  // well. The position stays, negative x included, and "maximized" is dropped because 1 is not a
  // boolean.
  EXPECT_EQ(parsed->at("main"), (ws::Placement{std::nullopt, std::nullopt, -20, 30, std::nullopt, false}));
  // The oversized width takes the valid height 10 with it, yet the entry itself remains, with
  // nothing set.
  EXPECT_EQ(parsed->at("other"), ws::Placement{});
  // An entry that is not an object, such as 3 for "main", refuses the whole text, unlike a bad
  // field inside an entry.
  for (const char* text : {"", "[1]", "{\"main\": 3}", "{\"main\": {\"width\": 1", "null"})
    EXPECT_FALSE(ws::parse(text)) << text;
}

TEST_F(WindowStateFile, SavesAndReadsBackThroughTheFile) {
  std::string path = (folder / ".window-state.json").string();
  {
    // This store is gone before the next one is made, so the values read back can only have come
    // through the file.
    ws::Store store(path, {"loading"});
    store.observe("main", {900, 640, 120, 90, false, false, false}, 39);
    store.observe("loading", {1, 1, 1, 1, false, false, false}, 39);  // denied: never kept
    ASSERT_TRUE(store.write());
  }
  ws::Store again(path, {"loading"});
  again.load();
  EXPECT_EQ(again.get("main"), (ws::Placement{900, 640, 120, 90, false, false}));
  EXPECT_FALSE(again.get("loading"));
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The file is readable and writable by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(names(), std::vector<std::string>{".window-state.json"});  // no temporary file left
}

TEST_F(WindowStateFile, AnUnreadableFileIsSetAsideAndIgnored) {
  std::string path = (folder / ".window-state.json").string();
  // The unnamed stream closes at the end of this statement, so the text is on disk before load()
  // runs.
  std::ofstream(path) << "{\"main\": {\"width\": 9";  // cut off in the middle
  ws::Store store(path);
  testing::internal::CaptureStderr();
  store.load();
  std::string err = testing::internal::GetCapturedStderr();
  // One newline means one warning line, however the parse failed.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(store.get("main"));
  auto present = names();
  ASSERT_EQ(present.size(), 1u);
  // Searching backwards from position 0 makes this a prefix test; the rest of the name is left
  // open.
  EXPECT_EQ(present[0].rfind(".window-state.json.unreadable-", 0), 0u) << present[0];
  // The damaged text is kept byte for byte under the new name, so its content is not lost.
  EXPECT_EQ(read_file(folder / present[0]), "{\"main\": {\"width\": 9");
}

TEST_F(WindowStateFile, AFailedReplacementLeavesTheOldFileWhole) {
  std::string path = (folder / "state.json").string();
  ASSERT_TRUE(ws::write_atomically(path, "old"));
  fs::create_directories(folder / "blocked");
  // Renaming a file over a folder fails after the temporary file was written in full.
  auto failed = ws::write_atomically((folder / "blocked").string(), "new");
  EXPECT_FALSE(failed);
  EXPECT_EQ(read_file(path), "old");
  // Just the folder and the old file are left, so the temporary file was removed after the rename
  // failed.
  EXPECT_EQ(names(), (std::vector<std::string>{"blocked", "state.json"}));
}

}  // namespace
