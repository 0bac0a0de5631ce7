/*
 * Keeps named JSON objects in memory and backs each with one file in a folder.
 * StoreCollection::open turns a name into a file name, sweeps up temporaries left by killed saves,
 * reads the file and caches the Store under the encoded name; later lookups go by name or by
 * numeric resource id. Changes stay in memory until save, which writes a locked temporary beside
 * the file and renames it over the old one. The collection has one mutex; a Store has one for its
 * contents and another that orders saves, taken first when both are needed.
 */
#include "platform/plugins/store.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/app.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// '%' is not in the set, so store_file_name escapes it too, and two different names cannot encode
// to the same file name.
bool is_safe_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// write may accept just part of the text, so the loop resumes after the bytes already taken, and
// an interrupted call is repeated. Empty text succeeds without a call.
Result<void> write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("cannot write: ") + std::strerror(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  return ok();
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryHexDigits = 12;

// Whether `name` is `prefix` followed by a temporary file's suffix: ".tmp-" and exactly twelve
// lower-case hex digits, as atomic_write makes them.
bool is_temporary_name_of(std::string_view name, std::string_view prefix) {
  // The exact length is checked first so that the substr calls below stay in range: for the prefix
  // "a" a match has 1 + 5 + 12 = 18 characters.
  if (name.size() != prefix.size() + kTemporaryMark.size() + kTemporaryHexDigits) return false;
  if (name.substr(0, prefix.size()) != prefix) return false;
  if (name.substr(prefix.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
  for (char c : name.substr(prefix.size() + kTemporaryMark.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Creates a fresh temporary file beside `file`, locked for as long as it stays open: the lock
// tells a sweep at another store opening that the file belongs to a live writer.
Result<int> create_locked_temporary(const fs::path& file, fs::path& temporary) {
  // The retries are for losing the race with a sweep; a failed open or lock ends the loop at once.
  // On success the caller owns the descriptor, and closing it gives up the lock.
  for (int attempt = 0; attempt < 3; ++attempt) {
    unsigned char random[kTemporaryHexDigits / 2];
    randombytes_buf(random, sizeof random);
    // Six random bytes make twelve digits, and sodium_bin2hex adds a terminating NUL: 13
    // characters.
    char hex[sizeof random * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    temporary = file;
    temporary += std::string(kTemporaryMark) + hex;
    // O_EXCL turns a clash with an existing name into an error instead of opening another writer's
    // file.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + temporary.string() + ": " + std::strerror(errno));
    int locked;
    do locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat status {};
    // A sweep that took the lock between the open and the flock has unlinked the name: start again.
    if (locked == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0) return fd;
    ::close(fd);
    if (locked != 0) return fail("cannot lock " + temporary.string() + ": " + std::strerror(errno));
  }
  return fail("cannot create a temporary file beside " + file.string());
}

// The text is completed under the temporary name and then renamed in one step, so a reader of
// `file` finds either the old contents or the whole new ones. On failure the old file stays as it
// was.
Result<void> atomic_write(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail("cannot create " + file.parent_path().string() + ": " + ec.message());
  fs::path temporary;
  auto created = create_locked_temporary(file, temporary);
  if (!created) return std::move(created).take_error();
  int fd = *created;
  auto written = write_all(fd, text);
  // The data has to reach the disk before the rename; otherwise a power loss could leave the final
  // name on an incomplete file.
  bool synced = written && ::fsync(fd) == 0;
  if (!written || !synced) {
    ::unlink(temporary.c_str());
    ::close(fd);
    return written ? fail("cannot flush " + temporary.string()) : std::move(written).take_error();
  }
  // The lock is held until the temporary name is gone.
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    // The reason is taken before unlink and close, which may change errno.
    std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    ::close(fd);
    return fail("cannot replace " + file.string() + ": " + reason);
  }
  ::close(fd);
  // Make the rename itself durable.
  int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new contents are already in place, so failing to open or sync the folder is not reported
  // as a failed save.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok();
}

}  // namespace

// Deletes temporaries of this one store whose lock can be taken at once, which means no writer
// holds them. Returns how many went; an unreadable folder counts as none.
std::size_t remove_stale_temporaries(const fs::path& file) {
  const std::string prefix = file.filename().string();
  int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  // Names are gathered first so that nothing is unlinked while the folder is being iterated.
  std::vector<std::string> candidates;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (is_temporary_name_of(name, prefix)) candidates.push_back(std::move(name));
  }
  std::size_t removed = 0;
  for (const auto& name : candidates) {
    // Never follow a link, never wait on a pipe: only a regular file is ours to judge.
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // The name could have been removed or reused between the open and the lock. Comparing device
    // and inode shows that it still refers to the file that was locked.
    struct stat opened {}, named {};
    // A live writer holds the lock until its rename; a killed one released it with its life.
    bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                 ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
                 named.st_ino == opened.st_ino;
    // The unlink happens while the lock is held. A writer waiting in create_locked_temporary gets
    // the lock after the close below, sees a link count of zero and starts again.
    if (stale && ::unlinkat(dir, name.c_str(), 0) == 0) {
      ++removed;
      std::cerr << "store " << file.string() << ": removed the unfinished save " << name << std::endl;
    }
    ::close(fd);
  }
  ::close(dir);
  return removed;
}

// Safe bytes stay as they are and others become '%' and two hex digits, so "a/b" gives "a%2Fb" and
// no separator can lead out of the folder.
Result<std::string> store_file_name(std::string_view name) {
  if (name.empty()) return fail("a store name cannot be empty");
  if (name.find('\0') != std::string_view::npos) return fail("a store name cannot contain a NUL character");
  if (name == "." || name == "..") return fail("the store name " + std::string(name) + " names a folder");
  std::string encoded;
  static constexpr char digits[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (is_safe_char(c)) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += digits[c >> 4];
      encoded += digits[c & 15];
    }
  }
  if (encoded.size() > 240) return fail("the store name is too long");
  // Such a file would pass for an unfinished save of the store named by its first part.
  auto mark = encoded.rfind(kTemporaryMark);
  // For example "a.tmp-0123456789ab" is refused, since a sweep for the store "a" could delete it.
  if (mark != std::string::npos && mark > 0 && is_temporary_name_of(encoded, std::string_view(encoded).substr(0, mark)))
    return fail("the store name " + std::string(name) + " has the form of a temporary file");
  return encoded;
}

Result<Json> read_store_file(const fs::path& file) {
  std::error_code ec;
  auto status = fs::status(file, ec);
  // Checked before the file is opened, because opening a pipe could block.
  if (fs::exists(status) && !fs::is_regular_file(status)) return fail(file.string() + " is not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // A file that does not exist yet is an empty store, not an error.
    if (!fs::exists(file)) return Json::object();
    return fail("cannot read " + file.string());
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto parsed = parse_json_strict(buffer.str());
  if (!parsed) return fail(file.string() + " is not valid JSON: " + parsed.error());
  if (!parsed->is_object()) return fail(file.string() + " does not hold a JSON object");
  return std::move(*parsed);
}

// Returns a copy made under the lock. A key stored with null yields a null value, while a missing
// key yields nullopt.
std::optional<Json> Store::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = contents_.find(key);
  if (it == contents_.end()) return std::nullopt;
  return *it;
}

void Store::set(const std::string& key, Json value) {
  std::lock_guard lock(mutex_);
  contents_[key] = std::move(value);
}

bool Store::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  return contents_.erase(key) > 0;
}

bool Store::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return contents_.contains(key);
}

Json Store::snapshot() const {
  std::lock_guard lock(mutex_);
  return contents_;
}

void Store::clear() {
  std::lock_guard lock(mutex_);
  contents_ = Json::object();
}

Result<void> Store::save() const {
  // One save at a time, from the copy to the rename: an older copy must never land last.
  std::lock_guard saving(save_mutex_);
  std::string text;
  {
    // Contents are locked just while being turned into text, so readers and setters do not wait
    // for the disk. Invalid UTF-8 is replaced instead of making dump throw.
    std::lock_guard lock(mutex_);
    text = contents_.dump(2, ' ', false, Json::error_handler_t::replace);
  }
  return atomic_write(file_, text);
}

// The file is read before the lock is taken, and a failure leaves the contents untouched. Success
// discards unsaved changes.
Result<void> Store::reload() {
  auto contents = read_store_file(file_);
  if (!contents) return std::move(contents).take_error();
  std::lock_guard lock(mutex_);
  contents_ = std::move(*contents);
  return ok();
}

Result<std::shared_ptr<Store>> StoreCollection::open(std::string_view name) {
  auto file_name = store_file_name(name);
  if (!file_name) return std::move(file_name).take_error();
  // Held through the reading and the insertion, so two callers opening the same name share one
  // Store rather than each building their own.
  std::lock_guard lock(mutex_);
  if (auto it = stores_.find(*file_name); it != stores_.end()) return it->second;
  fs::path file = folder_ / *file_name;
  remove_stale_temporaries(file);
  auto contents = read_store_file(file);
  std::error_code status_error;
  // Something other than a regular file, such as a folder, is left where it is and reported.
  if (!contents && !fs::is_regular_file(file, status_error)) return std::move(contents).take_error();
  if (!contents) {
    // Keep the unreadable file for the user to inspect; start afresh.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp.count());
    std::error_code ec;
    fs::rename(file, aside, ec);
    // Going on with an empty store here would let the next save overwrite the file that could not
    // be moved.
    if (ec) return fail(contents.error() + "; it could not be set aside: " + ec.message());
    std::cerr << "store " << file.string() << " could not be read and was set aside as " << aside.string() << ": "
              << contents.error() << std::endl;
    contents = Json::object();
  }
  auto store = std::make_shared<Store>(file, std::move(*contents));
  stores_.emplace(*file_name, store);
  return store;
}

// Looks among the stores already opened and does not touch the disk; an invalid name also gives
// nullptr.
std::shared_ptr<Store> StoreCollection::find(std::string_view name) {
  auto file_name = store_file_name(name);
  if (!file_name) return nullptr;
  std::lock_guard lock(mutex_);
  auto it = stores_.find(*file_name);
  return it == stores_.end() ? nullptr : it->second;
}

Result<void> StoreCollection::save_all() {
  // The pointers are copied so that the collection is not locked during the disk writes.
  std::vector<std::shared_ptr<Store>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [name, store] : stores_) open.push_back(store);
  }
  // One failing store does not stop the rest from being saved; the first error is the one
  // returned.
  Result<void> outcome = ok();
  for (const auto& store : open)
    if (auto saved = store->save(); !saved && outcome) outcome = std::move(saved);
  return outcome;
}

// Asking again for the same store returns the id it already has, found by comparing pointers.
std::uint64_t StoreCollection::resource_id(const std::shared_ptr<Store>& store) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, existing] : resources_)
    if (existing == store) return id;
  std::uint64_t id = next_resource_++;
  resources_.emplace(id, store);
  return id;
}

std::shared_ptr<Store> StoreCollection::by_resource(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : it->second;
}

}  // namespace platform
