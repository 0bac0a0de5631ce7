// The placement file: its format, its atomic replacement and the in-memory store.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/plugins/window_state.hpp"

namespace platform::window_state {

namespace {

// Larger than any screen arrangement; keeps hand-edited nonsense out of window requests.
constexpr int kMaxExtent = 1 << 16;

// Gives nothing for a missing key, a non-integer such as 1.5, or a value outside min to max. The
// range is checked at 64 bits before narrowing, so 3000000000 is refused instead of wrapping.
std::optional<int> read_int(const Json& object, const char* key, int min, int max) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  auto value = it->get<std::int64_t>();
  if (value < min || value > max) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> read_bool(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

// Folds one observation into what is known, touching just the fields chosen by flags. Known
// 800x600 seen maximized at 1920x1080 stays 800x600 with maximized set, so the window can later
// return to its normal size.
Placement merge(Placement known, const Observed& now, std::uint32_t flags) {
  bool normal = !now.maximized && !now.fullscreen && !now.minimized;
  // A size seen in a special state is taken only while none is known yet; zero or negative sizes
  // are never taken.
  if ((flags & kSize) && (normal || !known.width) && now.width > 0 && now.height > 0) {
    known.width = now.width;
    known.height = now.height;
  }
  // A minimized window's position is ignored even when none is known.
  if ((flags & kPosition) && (normal || !known.x) && !now.minimized) {
    known.x = now.x;
    known.y = now.y;
  }
  // While minimized, the earlier maximized and fullscreen values are kept, so minimizing a
  // maximized window does not forget that it was maximized.
  if ((flags & kMaximized) && !now.minimized) known.maximized = now.maximized;
  if ((flags & kFullscreen) && !now.minimized) known.fullscreen = now.fullscreen;
  return known;
}

std::string serialize(const std::map<std::string, Placement>& placements) {
  Json root = Json::object();
  for (const auto& [label, p] : placements) {
    Json entry = Json::object();
    // Width and height are written as a pair or not at all, as are x and y; parse() applies the
    // same rule.
    if (p.width && p.height) {
      entry["width"] = *p.width;
      entry["height"] = *p.height;
    }
    if (p.x && p.y) {
      entry["x"] = *p.x;
      entry["y"] = *p.y;
    }
    if (p.maximized) entry["maximized"] = *p.maximized;
    if (p.fullscreen) entry["fullscreen"] = *p.fullscreen;
    root[label] = std::move(entry);
  }
  return root.dump(2);
}

// A broken document or a non-object entry fails the whole parse, whereas a bad field is merely
// left unset.
Result<std::map<std::string, Placement>> parse(std::string_view text) {
  // The false argument turns exceptions off; a syntax error yields a discarded value instead.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return fail("not JSON");
  if (!root.is_object()) return fail("not a JSON object");
  std::map<std::string, Placement> out;
  for (const auto& [label, entry] : root.items()) {
    if (!entry.is_object()) return fail("the entry of " + label + " is not an object");
    Placement p;
    p.width = read_int(entry, "width", 1, kMaxExtent);
    p.height = read_int(entry, "height", 1, kMaxExtent);
    // Half a size is useless: width 0 with height 600 leaves both unset. The position below is
    // treated likewise, so x 70000 also drops y.
    if (!p.width || !p.height) p.width = p.height = std::nullopt;
    p.x = read_int(entry, "x", -kMaxExtent, kMaxExtent);
    p.y = read_int(entry, "y", -kMaxExtent, kMaxExtent);
    if (!p.x || !p.y) p.x = p.y = std::nullopt;
    p.maximized = read_bool(entry, "maximized");
    p.fullscreen = read_bool(entry, "fullscreen");
    out[label] = p;
  }
  return out;
}

Result<void> write_atomically(const std::string& path, const std::string& text) {
  std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // The temporary file sits beside the target because rename() replaces atomically only within one
  // file system. mkstemp() fills in the X's in place, so temp then holds the real name.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());  // 0600
  if (fd < 0) return fail("cannot create a temporary file beside " + path + ": " + errno_text());
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // write() may take fewer bytes than asked, so the loop advances by n; an interrupted call is
    // simply repeated.
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close() and unlink() may change errno.
      std::string why = errno_text();
      ::close(fd);
      ::unlink(temp.c_str());
      return fail("cannot write " + temp + ": " + why);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string why = errno_text();
    ::unlink(temp.c_str());
    return fail("cannot write " + temp + ": " + why);
  }
  // Replaces the target in one step: a reader sees either the old file or the new one, never a
  // half-written one. The data was synced before this point.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string why = errno_text();
    ::unlink(temp.c_str());
    return fail("cannot replace " + path + ": " + why);
  }
  return ok();
}

Store::Store(std::string path, std::set<std::string> denied) : path_(std::move(path)), denied_(std::move(denied)) {}

// Replaces the in-memory placements with the file's. When the file is missing or unreadable they
// stay as they were.
void Store::load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;  // nothing saved yet
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Reading and parsing happen before the lock is taken, so other callers do not wait for the
  // disk.
  auto parsed = parse(buffer.str());
  if (parsed) {
    std::lock_guard lock(mutex_);
    placements_ = std::move(*parsed);
    // Labels denied now may still be in a file saved earlier.
    for (const auto& label : denied_) placements_.erase(label);
    return;
  }
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  std::string aside = path_ + ".unreadable-" + std::to_string(stamp);
  // Moving the file aside keeps the next write() from replacing contents the user may want to
  // recover.
  bool moved = std::rename(path_.c_str(), aside.c_str()) == 0;
  std::cerr << "window-state: ignoring " << path_ << " (" << parsed.error() << ")"
            << (moved ? "; kept as " + aside : std::string()) << std::endl;
}

Result<void> Store::write() const {
  // One writer at a time; each writes the newest placements, so the last write is the newest.
  std::lock_guard file_lock(file_mutex_);
  std::string text;
  {
    // Held just for the snapshot, so get() and observe() are not blocked during the disk write.
    // Lock order is file_mutex_, then mutex_.
    std::lock_guard lock(mutex_);
    text = serialize(placements_);
  }
  return write_atomically(path_, text);
}

std::optional<Placement> Store::get(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = placements_.find(label);
  if (it == placements_.end()) return std::nullopt;
  return it->second;
}

// Changes memory only; write() puts it on disk. A label seen for the first time starts from an
// empty Placement.
void Store::observe(const std::string& label, const Observed& now, std::uint32_t flags) {
  if (denies(label)) return;
  std::lock_guard lock(mutex_);
  placements_[label] = merge(placements_[label], now, flags);
}

}  // namespace platform::window_state
