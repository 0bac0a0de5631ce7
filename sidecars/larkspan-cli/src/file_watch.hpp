// Watches the project directories in use (inotify, recursively) and publishes
// "file.watcher.updated" with the absolute path and "add", "change" or "unlink" for
// every change made by anyone: the agent, an editor, a shell.
#pragma once

#include <memory>
#include <string>

namespace lk {

struct App;

class FileWatch {
 public:
  explicit FileWatch(App& app);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Starts watching the project directory (idempotent). False when it cannot be watched.
  bool watch(const std::string& project);
  bool watching(const std::string& project) const;
  void stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lk
