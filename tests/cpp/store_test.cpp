/*
 * Checks that JSON stores kept as files in one folder survive sharing, corruption, killed saves
 * and concurrent openings. A StoreCollection opens stores by name, hands out one shared object per
 * file and writes it on save. The fixture gives each of its tests a fresh folder, and most tests
 * compare the files on disk with what the store reports. A second collection over the same folder
 * plays another process or a later run, because it shares no memory with the first. The last test
 * drives the same operations through the application's dispatcher.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "platform/app.hpp"
#include "platform/plugins/store.hpp"

namespace fs = std::filesystem;

namespace {

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; clearing the folder first removes what an
    // aborted run with the same id may have left.
    folder = fs::temp_directory_path() / ("larkspan-store-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A missing file reads as an empty string, so comparing with expected text also fails when the
  // file was never written.
  std::string read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder;
};

TEST(StoreFileName, EncodesEverythingOutsideTheSafeSetAndRefusesFolderNames) {
  struct Case {
    std::string name;
    const char* file;  // nullptr: refused
  };
  // Each byte outside the allowed set becomes % and two uppercase hex digits: "/" is 2F, and "%"
  // itself is 25, so encoded names stay unambiguous. With its slash encoded, "../escape" is one
  // plain file name, while "." and ".." have nothing to encode and must be refused. The explicit
  // length 3 keeps the zero byte in the name, and 300 characters exceed the usual limit of 255
  // bytes.
  const Case cases[] = {
      {"ferncast.settings.dat", "ferncast.settings.dat"},
      {"larkspan.workspace./home/me/pro.1r9wi7g.dat", "larkspan.workspace.%2Fhome%2Fme%2Fpro.1r9wi7g.dat"},
      {"C:\\Users\\me", "C%3A%5CUsers%5Cme"},
      {"../escape", "..%2Fescape"},
      {"/etc/passwd", "%2Fetc%2Fpasswd"},
      {"100%", "100%25"},
      // A name that would pass for an unfinished save of "a.dat" is refused; near misses are not.
      {"a.dat.tmp-0123456789ab", nullptr},
      {"a.dat.tmp-0123456789AB", "a.dat.tmp-0123456789AB"},
      {"a.dat.tmp-0123456789a", "a.dat.tmp-0123456789a"},
      {".tmp-0123456789ab", ".tmp-0123456789ab"},
      {"..", nullptr},
      {".", nullptr},
      {"", nullptr},
      {std::string("a\0b", 3), nullptr},
      {std::string(300, 'a'), nullptr},
  };
  for (const auto& c : cases) {
    auto file = platform::store_file_name(c.name);
    if (c.file) {
      ASSERT_TRUE(file) << c.name << ": " << file.error();
      EXPECT_EQ(*file, c.file);
    } else {
      EXPECT_FALSE(file) << c.name;
    }
  }
}

TEST_F(StoreTest, SharesOneCopyPerFileAndSavesTwoSpaceJson) {
  platform::StoreCollection stores(folder);
  auto a = stores.open("settings.dat");
  auto b = stores.open("settings.dat");
  ASSERT_TRUE(a && b);
  // This get() is the smart pointer's and compares object addresses; (*b)->get(key) below is the
  // store's. Being one object, b sees a's change before any save.
  EXPECT_EQ(a->get(), b->get());
  (*a)->set("defaultServerUrl", "http://example.com:4096");
  EXPECT_EQ((*b)->get("defaultServerUrl"), platform::Json("http://example.com:4096"));
  ASSERT_TRUE((*a)->save());
  EXPECT_EQ(read(folder / "settings.dat"), "{\n  \"defaultServerUrl\": \"http://example.com:4096\"\n}");
  EXPECT_TRUE((*a)->erase("defaultServerUrl"));
  ASSERT_TRUE((*a)->save());
  EXPECT_EQ(read(folder / "settings.dat"), "{}");
}

TEST_F(StoreTest, SaveAllWritesEveryOpenStore) {
  platform::StoreCollection stores(folder);
  // The returned handle is dropped at the end of the statement, so the collection itself has to
  // keep the store and its unsaved value alive until save_all.
  stores.open("a.dat").value()->set("k", 1);
  stores.open("b.dat").value()->set("k", 2);
  ASSERT_TRUE(stores.save_all());
  EXPECT_EQ(read(folder / "a.dat"), "{\n  \"k\": 1\n}");
  EXPECT_EQ(read(folder / "b.dat"), "{\n  \"k\": 2\n}");
}

TEST_F(StoreTest, SetsACorruptFileAsideAndStartsEmpty) {
  // The object is cut off after the comma, so parsing fails. Opening must still succeed, with an
  // empty store, and the broken bytes must remain in a renamed file.
  std::ofstream(folder / "broken.dat") << "{\"a\": 1,";
  platform::StoreCollection stores(folder);
  auto store = stores.open("broken.dat");
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ((*store)->snapshot(), platform::Json::object());
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // rfind with position 0 is a prefix test; the rest of the name varies from run to run.
    if (entry.path().filename().string().rfind("broken.dat.corrupt-", 0) == 0) {
      ++aside;
      EXPECT_EQ(read(entry.path()), "{\"a\": 1,");
    }
  }
  EXPECT_EQ(aside, 1);
}

TEST_F(StoreTest, AKillDuringSaveLeavesTheOldFileWhole) {
  platform::StoreCollection stores(folder);
  auto store = stores.open("big.dat");
  ASSERT_TRUE(store);
  (*store)->set("old", "value");
  ASSERT_TRUE((*store)->save());
  const std::string before = read(folder / "big.dat");
  // A child saves a large store and is killed while it writes.
  pid_t child = ::fork();
  // The 64 MiB value keeps the child busy writing. If a save completed within the 150 ms before
  // the kill, big.dat would hold the new content and the comparison below would fail.
  if (child == 0) {
    (*store)->set("huge", std::string(64 * 1024 * 1024, 'x'));
    // The child never leaves this loop except by SIGKILL. If it did, it would go on to run the
    // parent's checks and TearDown, deleting the folder they share.
    for (;;) (void)(*store)->save();
  }
  ::usleep(150 * 1000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has returned by now, so the child is gone and any file lock it alone held is released.
  // That lets the next opening treat its temporary file as abandoned.
  EXPECT_EQ(read(folder / "big.dat"), before);

  // The next run's opening removes what the killed save left and reads the old file.
  platform::StoreCollection next_run(folder);
  auto reopened = next_run.open("big.dat");
  ASSERT_TRUE(reopened) << reopened.error();
  EXPECT_EQ((*reopened)->get("old"), platform::Json("value"));
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"big.dat"});
}

TEST_F(StoreTest, OpeningRemovesOnlyThisStoresStaleTemporaryFiles) {
  // Lies beside the test folder, not in it, so TearDown does not remove it and the test has to.
  const fs::path outside = folder.parent_path() / (folder.filename().string() + "-outside");
  std::ofstream(outside) << "not ours";
  std::ofstream(folder / "s.dat") << R"({"kept": true})";
  struct Entry {
    std::string name;
    char kind;  // 'f' file, 'l' link to a file outside, 'd' folder, 'p' pipe, 'h' file a live writer holds
    bool removed;
  };
  // Just the first two are removed: regular files, not locked, named after this store with exactly
  // twelve lowercase hex digits behind ".tmp-". The last four have names that match as well, so
  // only their kind or the lock can spare them.
  const Entry entries[] = {
      {"s.dat.tmp-0123456789ab", 'f', true},
      {"s.dat.tmp-ffffffffffff", 'f', true},
      {"s.dat.tmp-0123456789AB", 'f', false},   // not a suffix atomic_write makes
      {"s.dat.tmp-0123456789a", 'f', false},
      {"s.dat.tmp-0123456789abc", 'f', false},
      {"s.dat.tmp-0123456789ab.bak", 'f', false},
      {"s.dat.corrupt-1700000000", 'f', false},  // set aside for the user
      {"other.dat.tmp-0123456789ab", 'f', false},
      {"s.dat.x.tmp-0123456789ab", 'f', false},  // the store "s.dat.x"
      {"s.dat.tmp-bbbbbbbbbbbb", 'l', false},
      {"s.dat.tmp-cccccccccccc", 'd', false},
      {"s.dat.tmp-dddddddddddd", 'p', false},
      {"s.dat.tmp-eeeeeeeeeeee", 'h', false},
  };
  int held = -1;
  for (const auto& e : entries) {
    const fs::path path = folder / e.name;
    switch (e.kind) {
      case 'f': std::ofstream(path) << "{}"; break;
      case 'l': fs::create_symlink(outside, path); break;
      case 'd': fs::create_directory(path); break;
      // Nothing opens the other end, so a clean-up that opened this pipe in blocking mode would
      // hang the test.
      case 'p': ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
      case 'h':
        // The lock belongs to this open file and lasts until the descriptor is closed, so `held`
        // must stay open until the store has been opened.
        held = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        break;
    }
  }

  platform::StoreCollection stores(folder);
  auto store = stores.open("s.dat");
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ((*store)->get("kept"), platform::Json(true));
  // symlink_status looks at the link itself. Following it would report on the outside file and
  // miss a removed link.
  for (const auto& e : entries)
    EXPECT_EQ(!fs::exists(fs::symlink_status(folder / e.name)), e.removed) << e.name;
  EXPECT_EQ(read(outside), "not ours");
  ::close(held);
  fs::remove(outside);
}

TEST_F(StoreTest, ASaveInProgressSurvivesAnotherOpeningOfItsStore) {
  // Another collection over the same folder stands for a second process opening the store.
  platform::StoreCollection writer(folder);
  auto store = writer.open("busy.dat");
  ASSERT_TRUE(store);
  (*store)->set("payload", std::string(8 * 1024 * 1024, 'x'));
  // Read by the main thread while the saving thread sets it, hence atomic. `failures` needs no
  // lock because it is read only after join().
  std::atomic<bool> done = false;
  std::vector<std::string> failures;
  std::thread saving([&] {
    for (int i = 0; i < 6; ++i)
      if (auto saved = (*store)->save(); !saved) failures.push_back(saved.error());
    done = true;
  });
  int sweeps = 0;
  while (!done) {
    // A new collection each time forces a real opening with its clean-up; reopening through
    // `writer` would just return the shared copy. Removing the temporary file of a running save
    // would make that save fail.
    platform::StoreCollection other(folder);
    (void)other.open("busy.dat");
    ++sweeps;
  }
  saving.join();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_GT(sweeps, 0);
  platform::StoreCollection after(folder);
  // A third collection reads the file from disk, and the full 8,388,608 characters show that the
  // last save arrived whole.
  EXPECT_EQ(after.open("busy.dat").value()->get("payload")->get<std::string>().size(), 8u * 1024 * 1024);
}

}  // namespace

namespace {

// The page's commands, through the dispatcher as the page reaches them.
TEST_F(StoreTest, PageCommandsLoadSetListAndSave) {
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  // The identifier names the folder below XDG_DATA_HOME, so page.dat ends up in folder/app. The
  // permissions list the store commands that the page may call.
  platform::Context context;
  context.identifier = "app";
  context.permissions.allowed["store"] = {"load", "set", "get", "keys", "values", "entries", "length", "delete", "save"};
  auto app = platform::Builder().plugin(platform::store_plugin()).build(std::move(context), {});
  ASSERT_TRUE(app);
  auto& plugin = (*app)->plugins().back();
  // The plugin's start-up step is called by hand here, with an empty configuration, before the
  // first command.
  ASSERT_TRUE(plugin.on_init(**app, platform::Json::object()));

  std::mutex mutex;
  std::condition_variable settled;
  std::map<std::uint64_t, platform::Json> answers;
  auto link = std::make_shared<platform::PageLink>();
  // Answers may come from another thread, so the map is filled under the mutex. An error is
  // wrapped in an object with the key "error", which lets `call` return both outcomes as one Json
  // value.
  link->settle = [&](std::uint64_t id, bool ok, const platform::Json& value) {
    std::lock_guard lock(mutex);
    answers[id] = ok ? value : platform::Json{{"error", value}};
    settled.notify_all();
  };
  std::uint64_t next = 1;
  auto call = [&](const std::string& command, platform::Json args) {
    // A fresh id for each call ties the answer to its request. The wait checks the map first, so
    // an answer that arrives before the wait begins is not missed; after five seconds without one,
    // operator[] inserts and returns null.
    std::uint64_t id = next++;
    (*app)->dispatch(platform::Invocation(**app, "plugin:store|" + command, std::move(args), link, id));
    std::unique_lock lock(mutex);
    settled.wait_for(lock, std::chrono::seconds(5), [&] { return answers.count(id) > 0; });
    return answers[id];
  };

  platform::Json rid = call("load", {{"path", "page.dat"}});
  ASSERT_TRUE(rid.is_number()) << rid;
  call("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
  call("set", {{"rid", rid}, {"key", "b"}, {"value", {{"x", true}}}});
  // The answer is a pair of value and found flag, which tells a missing key, [null, false], from a
  // stored null.
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "a"}}), platform::Json::array({1, true}));
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "zz"}}), platform::Json::array({nullptr, false}));
  EXPECT_EQ(call("keys", {{"rid", rid}}), platform::Json::array({"a", "b"}));
  EXPECT_EQ(call("entries", {{"rid", rid}}).dump(), R"([["a",1],["b",{"x":true}]])");
  EXPECT_EQ(call("length", {{"rid", rid}}), platform::Json(2));
  EXPECT_EQ(call("delete", {{"rid", rid}, {"key", "a"}}), platform::Json(true));
  EXPECT_EQ(call("save", {{"rid", rid}}), platform::Json(nullptr));
  // Only "b" is left after the delete, and the nested object is indented by two further spaces.
  EXPECT_EQ(read(folder / "app" / "page.dat"), "{\n  \"b\": {\n    \"x\": true\n  }\n}");
  // An id that load did not return gives an error, not a [null, false] pair.
  EXPECT_TRUE(call("get", {{"rid", 999}, {"key", "a"}}).contains("error"));
}

}  // namespace
