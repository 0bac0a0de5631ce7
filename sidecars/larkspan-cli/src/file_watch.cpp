/*
 * Turns the events of one inotify descriptor, shared by all projects, into published messages.
 * Watching the first project opens the descriptor and starts a read loop that waits, drains the
 * queue and waits again. Each event is looked up by its watch descriptor, changes the set of
 * watches when a folder came or went, and is published to every project that holds the folder. The
 * loop keeps its own reference to the state, so the state outlives its owner until the cancelled
 * wait has run.
 */
#include "file_watch.hpp"

#include "app.hpp"
#include "file_index.hpp"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <filesystem>
#include <map>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace lk {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// Bounds: projects watched at once (the one watched longest goes first), folders watched per
// project and entries walked when a project is added.
constexpr std::size_t kMaxProjects = 16;
constexpr std::size_t kMaxFoldersPerProject = 4096;
constexpr std::size_t kMaxWalk = 100000;

// IN_CLOSE_WRITE reports a file once its writer closes it, not at every write. IN_ONLYDIR makes
// the add fail for anything but a folder, and IN_EXCL_UNLINK ends events for entries already
// unlinked.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR |
                           IN_DONT_FOLLOW | IN_EXCL_UNLINK;

struct FileWatch::State {
  explicit State(App& a) : app(a), stream(a.io) {}
  App& app;
  asio::posix::stream_descriptor stream;
  struct Folder {
    std::string path;
    std::set<std::string> projects;
  };
  std::map<int, Folder> folders;                       // watch descriptor -> folder
  std::map<std::string, std::size_t> folder_counts;    // project -> folders watched
  std::vector<std::string> order;                      // projects, first watched first
  std::vector<char> buffer = std::vector<char>(64 * 1024);
  bool reading = false;
  bool stopped = false;

  int fd() { return stream.is_open() ? stream.native_handle() : -1; }

  bool add_folder(const std::string& project, const fs::path& path) {
    // This creates a zero count even when the add fails below, which is why watching() tests for
    // more than zero and watch() erases the count after a failure.
    auto& count = folder_counts[project];
    if (count >= kMaxFoldersPerProject) return false;
    int wd = inotify_add_watch(fd(), path.c_str(), kMask);
    if (wd < 0) return false;
    // inotify returns the same descriptor for a folder it already watches, so a project and
    // another one inside it share this record. The count grows only when the project is new to the
    // folder.
    auto& folder = folders[wd];
    folder.path = path.string();
    if (folder.projects.insert(project).second) ++count;
    return true;
  }

  // Adds the folder and every folder below it that the search would visit.
  void add_tree(const std::string& project, const fs::path& root) {
    // Each folder is watched before its entries are read, so a subfolder created meanwhile turns
    // up in the walk or as an event.
    if (!add_folder(project, root)) return;
    std::error_code ec;
    std::size_t seen = 0;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // Files count towards this limit as well as folders.
      if (++seen > kMaxWalk) break;
      std::error_code kind;
      if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
      // A folder that is skipped or cannot be watched is not entered, but the walk goes on with
      // its neighbours.
      if (skipped_folder(it->path().filename().string()) || !add_folder(project, it->path())) it.disable_recursion_pending();
    }
  }

  // A folder moved or deleted away takes its watches along: its events would name stale paths.
  void forget_below(const std::string& path) {
    for (auto it = folders.begin(); it != folders.end();) {
      auto& folder = it->second.path;
      // The added slash keeps "/p/library" when "/p/lib" is forgotten.
      if (folder == path || folder.starts_with(path + "/")) {
        for (auto& project : it->second.projects)
          if (auto count = folder_counts.find(project); count != folder_counts.end() && count->second > 0) --count->second;
        // The kernel answers the removal with IN_IGNORED for this descriptor; the record is gone
        // by then, so handle() erases nothing.
        inotify_rm_watch(fd(), it->first);
        it = folders.erase(it);
      } else {
        ++it;
      }
    }
  }

  void drop_project(const std::string& project) {
    for (auto it = folders.begin(); it != folders.end();) {
      it->second.projects.erase(project);
      // A folder that another project shares keeps its watch; the watch ends with its last
      // project.
      if (it->second.projects.empty()) {
        inotify_rm_watch(fd(), it->first);
        it = folders.erase(it);
      } else {
        ++it;
      }
    }
    folder_counts.erase(project);
  }

  void handle(const inotify_event& event) {
    if (event.mask & IN_IGNORED) {
      folders.erase(event.wd);
      return;
    }
    auto found = folders.find(event.wd);
    if (found == folders.end() || event.len == 0) return;
    std::string name = event.name;
    if (name == ".git") return;
    fs::path path = fs::path(found->second.path) / name;
    const char* kind = nullptr;
    // A rename arrives as two events, so it is published as "unlink" for the old path and "add"
    // for the new one.
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) kind = "add";
    else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) kind = "unlink";
    else if (event.mask & IN_CLOSE_WRITE) kind = "change";
    if (!kind) return;
    auto projects = found->second.projects;  // adding a folder below may change the map
    if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && !skipped_folder(name))
      for (auto& project : projects) add_tree(project, path);
    if ((event.mask & IN_ISDIR) && (event.mask & (IN_DELETE | IN_MOVED_FROM))) forget_below(path.string());
    for (auto& project : projects)
      app.publish(project, "file.watcher.updated", {{"file", path.string()}, {"event", kind}});
  }

  static void read(std::shared_ptr<State> self) {
    self->stream.async_wait(asio::posix::stream_descriptor::wait_read, [self](const boost::system::error_code& ec) {
      if (ec || self->stopped) return;
      for (;;) {
        // The descriptor is non-blocking: once the queue is empty the read returns -1 and the loop
        // ends instead of stalling the other work on this thread.
        ssize_t n = ::read(self->fd(), self->buffer.data(), self->buffer.size());
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
          auto* event = reinterpret_cast<const inotify_event*>(self->buffer.data() + at);
          self->handle(*event);
          // Records vary in size, as len counts the name with its padding. A 16-byte header with a
          // len of 16 puts the next event 32 bytes on.
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      // A wait fires once, so it has to be asked for again.
      read(self);
    });
  }
};

FileWatch::FileWatch(App& app) : state_(std::make_shared<State>(app)) {}

FileWatch::~FileWatch() { stop(); }

void FileWatch::stop() {
  auto& s = *state_;
  if (s.stopped) return;
  // Set before the cancel, so that a handler already queued with success also returns without
  // touching the closed descriptor. Closing it ends all watches at once.
  s.stopped = true;
  boost::system::error_code ignored;
  s.stream.cancel(ignored);
  s.stream.close(ignored);
}

bool FileWatch::watching(const std::string& project) const {
  auto found = state_->folder_counts.find(project);
  return found != state_->folder_counts.end() && found->second > 0;
}

bool FileWatch::watch(const std::string& project) {
  auto& s = *state_;
  if (s.stopped || project.empty()) return false;
  // A repeated call does not move the project in the order, so its place depends on when watching
  // began, not on its last use.
  if (watching(project)) return true;
  std::error_code ec;
  if (!fs::is_directory(project, ec)) return false;
  if (!s.stream.is_open()) {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return false;
    boost::system::error_code ec_assign;
    s.stream.assign(fd, ec_assign);
    // The stream owns the descriptor only after a successful assign; until then it has to be
    // closed by hand.
    if (ec_assign) {
      ::close(fd);
      return false;
    }
  }
  s.add_tree(project, project);
  if (!watching(project)) {
    s.folder_counts.erase(project);
    return false;
  }
  s.order.push_back(project);
  // The new project is already at the back, so a 17th one pushes out the first and not itself.
  if (s.order.size() > kMaxProjects) {
    s.drop_project(s.order.front());
    s.order.erase(s.order.begin());
  }
  // The flag is not reset, so there is one read loop however many projects come and go.
  if (!s.reading) {
    s.reading = true;
    State::read(state_);
  }
  return true;
}

}  // namespace lk
