// Single-instance forwarding over a per-user local socket.
#include "platform/plugins/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include "platform/app.hpp"

namespace platform::single_instance {

namespace {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;
using namespace asio::experimental::awaitable_operators;

// Sent by serve once a message has been decoded; any other answer counts as a refusal in
// try_hand_over.
constexpr char kAck = 1;
// Covers the whole frame, length and body together, not each read.
constexpr auto kReadLimit = std::chrono::seconds(5);

std::string errno_text() { return std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Not copyable, since two owners would close the same descriptor number twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

Result<sockaddr_un> address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit as well, hence ">=": with Linux's 108-byte field the longest
  // path that passes has 107 characters.
  if (path.size() >= sizeof address.sun_path) return fail("the socket path is too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Continues after partial sends and interruptions. On false, errno still holds the reason, which
// try_hand_over examines.
bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error; the default SIGPIPE would end the
    // process.
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// A frame is a four-byte length, highest byte first, followed by that many bytes of JSON.
// read_message is its counterpart and applies the same size limit.
Result<std::string> encode(const Launch& launch) {
  Json message = {{"args", launch.args}, {"cwd", launch.cwd}};
  // Arguments and folders may hold bytes that are not valid UTF-8. They are replaced, because the
  // default handler would throw.
  std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (body.size() > kMaxMessageBytes) return fail("the argument list is too long to hand over");
  std::string frame(4, '\0');
  // For a body of 300 bytes the four bytes are 0, 0, 1 and 44, as 300 = 1 * 256 + 44.
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((body.size() >> (8 * (3 - i))) & 0xff);
  return frame + body;
}

// Both keys must be present with the right types; other keys are ignored.
Result<Launch> decode(std::string_view body) {
  // An object holding a list: nothing deeper is a hand-over, and is never built.
  constexpr std::size_t kDepth = 2;
  auto message = parse_json_strict(body, kDepth);
  if (!message) return fail("not a hand-over message: " + message.error());
  if (!message->is_object()) return fail("not a hand-over message");
  // The empty error text only marks a missing key; it is replaced by the common message below.
  auto args = message->contains("args") ? read_json<std::vector<std::string>>((*message)["args"]) : fail("");
  auto cwd = message->contains("cwd") ? read_json<std::string>((*message)["cwd"]) : fail("");
  if (!args || !cwd) return fail("not a hand-over message");
  return Launch{std::move(*args), std::move(*cwd)};
}

// Returns an error that names the first rule the folder breaks. The owner is checked in every
// case, the permission bits only with `private_only`.
Result<void> check_folder(const std::string& folder, uid_t uid, bool private_only) {
  struct stat info{};
  // lstat does not follow links, so a symbolic link is refused as not being a folder, even if it
  // leads to one.
  if (::lstat(folder.c_str(), &info) != 0) return fail("cannot use " + folder + ": " + errno_text());
  if (!S_ISDIR(info.st_mode)) return fail(folder + " is not a folder");
  if (info.st_uid != uid) return fail(folder + " belongs to another user");
  // 077 selects all rights of group and others: mode 0700 leaves 0 and passes, mode 0750 leaves
  // 050 and is refused.
  if (private_only && (info.st_mode & 077) != 0) return fail(folder + " is open to other users");
  return ok();
}

// Asks the kernel who is at the other end, so the answer does not depend on anything the peer
// sends. A failed query counts as another user.
bool peer_is_user(int fd, uid_t uid) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
  return peer.uid == uid;
}

namespace {

// Tells hand_over how to go on: `delivered` and `nobody` settle the matter, while
// `closed_unanswered` is worth another try. Everything else is reported as an error.
enum class Attempt { delivered, nobody, closed_unanswered };

// One try: connects, sends the frame and reads the acknowledgement.
Result<Attempt> try_hand_over(const sockaddr_un& address, const std::string& frame) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return fail("cannot create a socket: " + errno_text());
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Nobody there, or the socket of an instance that has ended.
    if (errno == ENOENT || errno == ECONNREFUSED) return Attempt::nobody;
    return fail("cannot reach the running instance: " + errno_text());
  }
  // Five seconds for each blocking send or receive, so that an instance that hangs cannot hold
  // this launch forever. A receive that times out ends in the last failure below.
  timeval limit{5, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (!write_all(fd.get(), frame)) {
    // The peer closed before it had read the frame, which is the same case as a close in place of
    // the acknowledgement.
    if (errno == EPIPE || errno == ECONNRESET) return Attempt::closed_unanswered;
    return fail("the running instance did not take the hand-over: " + errno_text());
  }
  char ack = 0;
  ssize_t n;
  do n = ::recv(fd.get(), &ack, 1, 0);
  while (n < 0 && errno == EINTR);
  if (n == 1 && ack == kAck) return Attempt::delivered;
  // A receive of 0 bytes is an orderly close without an answer.
  if (n == 0 || (n < 0 && errno == ECONNRESET)) return Attempt::closed_unanswered;
  return fail("the running instance did not accept the hand-over");
}

}  // namespace

// True means that the running instance took the launch, false that nobody listens and the caller
// may become the first instance. An error means neither is certain.
Result<bool> hand_over(const std::string& socket_path, const Launch& launch) {
  auto address = address_of(socket_path);
  if (!address) return std::move(address).take_error();
  auto frame = encode(launch);
  if (!frame) return std::move(frame).take_error();
  // A listening socket closed without an answer belongs to an instance that is ending: the kernel
  // still queued the connection while the killed application's socket was being released. Such
  // a socket refuses connections a moment later, and this launch becomes the first instance; one
  // that keeps closing unanswered (a peer of another user) stays a failure.
  constexpr int kAttempts = 30;
  // The 30 attempts have 29 pauses of 100 ms between them, so the pauses add up to about 2.9
  // seconds before it gives up.
  for (int attempt = 1;; ++attempt) {
    auto outcome = try_hand_over(*address, *frame);
    if (!outcome) return std::move(outcome).take_error();
    if (*outcome == Attempt::delivered) return true;
    if (*outcome == Attempt::nobody) return false;
    if (attempt == kAttempts) return fail("the running instance did not accept the hand-over");
    ::usleep(100'000);
  }
}

// Held by shared pointer in the Listener, the accept loop and each connection, so it lives until
// the last of them is done. The run time is only referenced and must outlive it. Once the loop has
// started, the acceptor is used on `strand` alone.
struct Listener::State {
  explicit State(Runtime& runtime) : runtime(runtime), strand(asio::make_strand(runtime.executor())), acceptor(strand) {}
  Runtime& runtime;
  asio::strand<asio::thread_pool::executor_type> strand;
  local::acceptor acceptor;
  std::string path;
  // Identifies the socket file that start created, so that stop does not remove a successor's.
  ino_t inode = 0;
  uid_t uid = 0;
  Handler handler;
  // Atomic because stop sets it on its caller's thread while coroutines read it on the run time's
  // threads.
  std::atomic<bool> stopped{false};
};

namespace {

Task<Result<std::string>> read_message(local::socket& socket) {
  std::array<unsigned char, 4> head{};
  auto [head_error, head_size] = co_await asio::async_read(socket, asio::buffer(head), asio::as_tuple(asio::use_awaitable));
  if (head_error) co_return fail("the frame ended before its length");
  // Undoes the byte order of encode: 0, 0, 1, 44 gives 256 + 44 = 300. The bytes are unsigned, so
  // values from 128 up do not turn negative when widened.
  std::size_t length = (std::size_t(head[0]) << 24) | (std::size_t(head[1]) << 16) | (std::size_t(head[2]) << 8) | head[3];
  // Checked before the body is allocated, so that a sender cannot demand a buffer of up to 4 GiB
  // with four bytes.
  if (length > kMaxMessageBytes) co_return fail("the frame is larger than " + std::to_string(kMaxMessageBytes) + " bytes");
  std::string body(length, '\0');
  auto [body_error, body_size] = co_await asio::async_read(socket, asio::buffer(body), asio::as_tuple(asio::use_awaitable));
  if (body_error) co_return fail("the frame ended after " + std::to_string(body_size) + " of " + std::to_string(length) + " bytes");
  co_return body;
}

void refuse(const std::string& why) { std::cerr << "single-instance: refused a hand-over: " << why << std::endl; }

Task<void> serve(std::shared_ptr<Listener::State> state, local::socket socket) {
  // Another user's process never gets to speak to this one.
  if (!peer_is_user(socket.native_handle(), state->uid)) co_return;
  asio::steady_timer limit(co_await asio::this_coro::executor, kReadLimit);
  // Whichever finishes first cancels the other, and index 0 means the message. A read error also
  // finishes read_message normally, with a failed Result, so a broken frame is refused at once and
  // does not wait for the limit.
  auto outcome = co_await (read_message(socket) || limit.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (outcome.index() != 0) co_return refuse("the frame did not arrive within 5 seconds");
  auto body = std::get<0>(std::move(outcome));
  if (!body) co_return refuse(body.error());
  auto launch = decode(*body);
  if (!launch) co_return refuse(launch.error());
  char ack = kAck;
  // The acknowledgement says that the message was read and understood, not that the handler has
  // run. The sender can thus exit without waiting for the application's reaction.
  co_await asio::async_write(socket, asio::buffer(&ack, 1), asio::as_tuple(asio::use_awaitable));
  if (!state->stopped.load()) state->handler(std::move(*launch));
}

Task<void> accept_loop(std::shared_ptr<Listener::State> state) {
  for (;;) {
    // Each connection gets a strand of its own and is served in a separate coroutine, so a slow
    // sender does not hold up the next accept.
    auto connection_strand = asio::make_strand(state->runtime.executor());
    auto [error, socket] =
        co_await state->acceptor.async_accept(connection_strand, asio::as_tuple(asio::use_awaitable));
    // Closing the acceptor in stop completes the pending accept with an error; this test ends the
    // loop then, before the error is treated as one to retry.
    if (state->stopped.load() || !state->acceptor.is_open()) co_return;
    if (error) continue;
    asio::co_spawn(connection_strand, serve(state, std::move(socket)), asio::detached);
  }
}

}  // namespace

// Replaces whatever socket lies at the path, so it may only be called after hand_over has found
// nobody there, with the launch lock still held.
Result<std::unique_ptr<Listener>> Listener::start(Runtime& runtime, const std::string& socket_path, uid_t uid,
                                                  Handler on_launch) {
  auto address = address_of(socket_path);
  if (!address) return std::move(address).take_error();
  struct stat existing{};
  if (::lstat(socket_path.c_str(), &existing) == 0) {
    // Only a socket is removed. With lstat a symbolic link counts as something else and makes the
    // start fail.
    if (!S_ISSOCK(existing.st_mode)) return fail(socket_path + " exists and is not a socket");
    ::unlink(socket_path.c_str());  // left by an instance that ended without cleaning up
  }
  // Bound under a temporary name, made private, then moved into place: the socket is never
  // reachable with looser permissions.
  std::string temp = socket_path + "." + std::to_string(::getpid()) + ".tmp";
  // The temporary name must fit the address too, which makes the real limit tighter: with process
  // id 4242 the suffix ".4242.tmp" adds 9 characters.
  auto temp_address = address_of(temp);
  if (!temp_address) return std::move(temp_address).take_error();
  ::unlink(temp.c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return fail("cannot create a socket: " + errno_text());
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*temp_address), sizeof *temp_address) != 0)
    return fail("cannot bind " + temp + ": " + errno_text());
  // The order matters: permissions are narrowed before the socket listens, and it listens before
  // it gets its final name, so a launch that finds the new socket there is not turned away as if
  // nobody were listening.
  if (::chmod(temp.c_str(), 0600) != 0 || ::listen(fd.get(), 16) != 0 || ::rename(temp.c_str(), socket_path.c_str()) != 0) {
    // Taken before unlink, which may change errno.
    std::string why = errno_text();
    ::unlink(temp.c_str());
    return fail("cannot listen on " + socket_path + ": " + why);
  }
  auto state = std::make_shared<State>(runtime);
  struct stat bound{};
  // Renaming keeps the inode, so this is the number of the socket bound above.
  if (::stat(socket_path.c_str(), &bound) == 0) state->inode = bound.st_ino;
  state->path = socket_path;
  state->uid = uid;
  state->handler = std::move(on_launch);
  // The copy must close on exec like the original: the web view's processes outlive a killed
  // application for a moment, and a listening socket left in them would take the next launch's
  // hand-over and never answer it.
  int listening = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
  if (listening < 0) return fail("cannot listen on " + socket_path + ": " + errno_text());
  boost::system::error_code error;
  state->acceptor.assign(local(), listening, error);
  // A successful assign makes the acceptor the owner of the copy; after a failure it has to be
  // closed here. The original is closed by `fd` on return, and the socket goes on listening
  // through the copy.
  if (error) {
    ::close(listening);
    return fail("cannot listen on " + socket_path + ": " + error.message());
  }
  asio::co_spawn(state->strand, accept_loop(state), asio::detached);
  return std::unique_ptr<Listener>(new Listener(std::move(state)));
}

void Listener::stop() {
  // Runs once, although both the plug-in's exit hook and the destructor call it. The flag is set
  // before the acceptor closes, so the woken accept loop sees it.
  if (state_->stopped.exchange(true)) return;
  // Removes the socket only while it is still ours: a later instance may have replaced it.
  struct stat now{};
  if (::stat(state_->path.c_str(), &now) == 0 && now.st_ino == state_->inode) ::unlink(state_->path.c_str());
  // Closed on its own strand; waited for briefly, so that nothing of it outlives the run time.
  auto closed = std::make_shared<std::promise<void>>();
  auto done = closed->get_future();
  asio::post(state_->strand, [state = state_, closed] {
    boost::system::error_code ignored;
    state->acceptor.close(ignored);
    closed->set_value();
  });
  done.wait_for(std::chrono::seconds(1));
}

Listener::~Listener() { stop(); }

Result<std::string> socket_path(const App& app) {
  const std::string& folder = app.paths().runtime_dir;
  const char* from_env = std::getenv("XDG_RUNTIME_DIR");
  // The session's own run-time folder is set up by the login; a fallback folder in a shared
  // place must be private to the user.
  bool private_only = !(from_env && folder == from_env);
  if (auto r = check_folder(folder, ::getuid(), private_only); !r) return std::move(r).take_error();
  return folder + "/" + app.context().identifier + ".instance";
}

}  // namespace platform::single_instance

namespace platform {

namespace {

// Gives the listener a type of its own under which the application keeps it and on_exit finds it
// again.
struct SingleInstanceState {
  std::unique_ptr<single_instance::Listener> listener;
};

// Holds an exclusive lock for its scope and waits while another launch has it. Close-on-exec keeps
// started programs from inheriting the descriptor and with it the lock.
class LockFile {
 public:
  explicit LockFile(const std::string& path) : fd_(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~LockFile() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  int fd_;
};

}  // namespace

Plugin single_instance_plugin(std::function<void(App&, std::vector<std::string>, std::string)> on_second_instance) {
  Plugin plugin;
  plugin.name = "single-instance";
  // Ends in one of three ways: this process becomes the listening instance, it exits because
  // another took the launch or could not be reached properly, or it runs on without the feature
  // when no usable path or listener can be had.
  plugin.on_init = [on_second_instance](App& app, const Json&) -> Result<void> {
    auto path = single_instance::socket_path(app);
    if (!path) {
      std::cerr << "single-instance: " << path.error() << "; running without it" << std::endl;
      return ok();
    }
    // Two launches at the same moment: one becomes the first instance, the other hands over.
    LockFile lock(*path + ".lock");
    std::error_code cwd_error;
    // The overload with an error code does not throw; if the working folder has been deleted, an
    // empty string is handed over.
    std::string cwd = std::filesystem::current_path(cwd_error).string();
    auto delivered = single_instance::hand_over(*path, {app.args(), cwd});
    if (!delivered) {
      std::cerr << "single-instance: " << delivered.error() << std::endl;
      std::cout.flush();
      // Something may be running that did not answer, so the launch ends here and does not become
      // a second instance. std::exit skips the destructor of `lock`, but the kernel drops the lock
      // with the process.
      std::exit(1);
    }
    if (*delivered) {
      std::cout.flush();
      std::exit(0);
    }
    App* owner = &app;
    // Started while the lock is still held: a launch waiting for it finds the socket already
    // listening and hands over.
    auto listener = single_instance::Listener::start(
        app.runtime(), *path, ::getuid(), [owner, on_second_instance](single_instance::Launch launch) {
          // The listener calls this on a run-time thread, so the callback is passed on through the
          // application. `owner` is a plain pointer, hence the App must outlive the listener.
          owner->post_to_main([owner, on_second_instance, launch = std::move(launch)]() mutable {
            on_second_instance(*owner, std::move(launch.args), std::move(launch.cwd));
          });
        });
    if (!listener) {
      std::cerr << "single-instance: " << listener.error() << "; running without it" << std::endl;
      return ok();
    }
    auto state = std::make_shared<SingleInstanceState>();
    state->listener = std::move(*listener);
    app.manage(state);
    return ok();
  };
  plugin.on_exit = [](App& app) {
    // There is no state when on_init went on without a listener, so both the state and its pointer
    // are tested.
    if (auto* state = app.try_state<SingleInstanceState>(); state && state->listener) state->listener->stop();
  };
  return plugin;
}

}  // namespace platform
