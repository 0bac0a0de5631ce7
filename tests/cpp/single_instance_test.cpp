// Single-instance forwarding over the per-user socket: hand-over, peers of another user, stale
// sockets, oversized messages and the folder checks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/plugins/single_instance.hpp"
#include "platform/runtime.hpp"

namespace {

namespace si = platform::single_instance;
namespace fs = std::filesystem;

class SingleInstance : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("larkspan-si-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    path = (folder / "app.instance").string();
  }
  void TearDown() override {
    listener.reset();
    runtime.shutdown();
    fs::remove_all(folder);
  }

  void listen(uid_t uid) {
    auto started = si::Listener::start(runtime, path, uid, [this](si::Launch launch) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(launch));
      changed.notify_all();
    });
    ASSERT_TRUE(started) << started.error();
    listener = std::move(*started);
  }

  std::vector<si::Launch> wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return received.size() >= count; });
    return received;
  }

  fs::path folder;
  std::string path;
  platform::Runtime runtime{2};
  std::unique_ptr<si::Listener> listener;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<si::Launch> received;
};

TEST_F(SingleInstance, HandsTheWholeArgumentListAndFolderToTheFirstInstance) {
  EXPECT_EQ(si::hand_over(path, {{"larkspan"}, "/"}).value_or(true), false);  // nobody listens yet
  listen(::getuid());
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  si::Launch launch{{"/usr/bin/larkspan", "larkspan://open?x=1", "", "ünï \"quoted\""}, "/home/someone/work"};
  auto delivered = si::hand_over(path, launch);
  ASSERT_TRUE(delivered) << delivered.error();
  EXPECT_TRUE(*delivered);
  auto got = wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], launch);
}

// Regression guard: a process of another user id must not reach the first instance.
TEST_F(SingleInstance, IgnoresAPeerOfAnotherUser) {
  listen(::getuid() + 1);  // the listener's user is not this process's
  auto delivered = si::hand_over(path, {{"larkspan", "larkspan://evil"}, "/"});
  EXPECT_FALSE(delivered);  // connected, but never accepted
  EXPECT_TRUE(wait_for(1).empty());
}

TEST_F(SingleInstance, ReplacesTheStaleSocketOfACrashedInstance) {
  {
    // A socket file whose owner has gone: connecting to it is refused.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  EXPECT_EQ(si::hand_over(path, {{"larkspan"}, "/"}).value_or(true), false);
  listen(::getuid());
  EXPECT_TRUE(si::hand_over(path, {{"larkspan"}, "/"}).value_or(false));
  EXPECT_EQ(wait_for(1).size(), 1u);
}

// A killed instance's listening socket can outlive it for a moment: the kernel still queues a
// connection, which is then closed unanswered. The launch waits that out and becomes the first
// instance instead of failing.
TEST_F(SingleInstance, BecomesTheFirstInstanceWhenTheOldSocketClosesUnanswered) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  std::thread ending([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(fd);  // never accepted anything
  });
  auto delivered = si::hand_over(path, {{"larkspan"}, "/"});
  ending.join();
  ASSERT_TRUE(delivered) << delivered.error();
  EXPECT_FALSE(*delivered);
}

// The web view's processes are started by the application and outlive it for a moment when it is
// killed: a listening descriptor inherited by them would take the next launch's hand-over and
// never answer it, so that launch would fail instead of becoming the first instance.
TEST_F(SingleInstance, NoDescriptorOfTheListeningSocketSurvivesAnExec) {
  listen(::getuid());
  int found = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    sockaddr_un address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sun_family != AF_UNIX) continue;
    if (std::string_view(address.sun_path).rfind(path, 0) != 0) continue;  // bound under a temporary name beside it
    ++found;
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd << " is inherited by started programs";
  }
  EXPECT_GE(found, 1);
}

TEST_F(SingleInstance, RefusesAnOversizedMessageAndKeepsListening) {
  listen(::getuid());
  si::Launch huge{{std::string(si::kMaxMessageBytes, 'a')}, "/"};
  EXPECT_FALSE(si::hand_over(path, huge));  // refused before sending
  {
    // A peer that announces more than the limit is cut off.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const unsigned char head[4] = {0x7f, 0xff, 0xff, 0xff};
    ASSERT_EQ(::write(fd, head, 4), 4);
    char byte;
    EXPECT_EQ(::read(fd, &byte, 1), 0);  // closed without an answer
    ::close(fd);
  }
  EXPECT_TRUE(si::hand_over(path, {{"larkspan", "after"}, "/"}).value_or(false));
  auto got = wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args.back(), "after");
}

// Any process of the same user can write to the socket: a frame nested tens of thousands of levels
// deep (which a recursive copy would overflow the stack on) and a frame that ends early are both
// refused without an answer, and a valid hand-over after them still arrives.
TEST_F(SingleInstance, RefusesDeepAndTruncatedFramesAndKeepsListening) {
  listen(::getuid());
  auto send_raw = [this](const std::string& frame, bool close_early) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    if (close_early) ::shutdown(fd, SHUT_WR);
    char byte;
    EXPECT_EQ(::read(fd, &byte, 1), 0);  // closed without an answer
    ::close(fd);
  };
  auto framed = [](const std::string& body, std::size_t announced) {
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((announced >> (8 * (3 - i))) & 0xff);
    return frame + body;
  };
  std::string deep = "{\"args\": " + std::string(50000, '[') + std::string(50000, ']') + ", \"cwd\": \"/\"}";
  send_raw(framed(deep, deep.size()), false);
  std::string valid = "{\"args\": [\"larkspan\"], \"cwd\": \"/\"}";
  send_raw(framed(valid.substr(0, 10), valid.size()), true);
  EXPECT_TRUE(si::hand_over(path, {{"larkspan", "after"}, "/"}).value_or(false));
  auto got = wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args.back(), "after");
}

TEST_F(SingleInstance, LeavesAPathThatIsNotASocketAlone) {
  std::ofstream(path) << "someone's file";
  EXPECT_FALSE(si::Listener::start(runtime, path, ::getuid(), [](si::Launch) {}));
  EXPECT_TRUE(fs::is_regular_file(path));
}

TEST_F(SingleInstance, ChecksTheFolderOwnerAndMode) {
  EXPECT_TRUE(si::check_folder(folder.string(), ::getuid(), true));
  EXPECT_FALSE(si::check_folder(folder.string(), ::getuid() + 1, false));  // someone else's
  fs::permissions(folder, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
  EXPECT_FALSE(si::check_folder(folder.string(), ::getuid(), true));  // a fallback must be private
  EXPECT_TRUE(si::check_folder(folder.string(), ::getuid(), false));
  fs::create_directory_symlink(folder, folder.string() + "-link");
  EXPECT_FALSE(si::check_folder(folder.string() + "-link", ::getuid(), false));
  fs::remove(folder.string() + "-link");
}

TEST(SingleInstanceMessage, RoundTripsAndRejectsOtherShapes) {
  si::Launch launch{{"a", "b c"}, "/x"};
  auto frame = si::encode(launch);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->substr(0, 4), std::string("\0\0\0", 3) + char(frame->size() - 4));
  EXPECT_EQ(si::decode(frame->substr(4)).value_or(si::Launch{}), launch);
  for (const char* body : {"", "[]", "{\"args\": [1], \"cwd\": \"/\"}", "{\"args\": []}", "{\"cwd\": \"/\"}",
                           "{\"args\": [[\"a\"]], \"cwd\": \"/\"}", "{\"args\": [], \"cwd\": \"/\", \"cwd\": \"/x\"}",
                           "{\"args\": [\"\\ud83d\"], \"cwd\": \"/\"}"})
    EXPECT_FALSE(si::decode(body)) << body;
}

}  // namespace
