#pragma once
// Settings-store files: small JSON objects in the application's per-user data folder, one shared
// in-memory copy per file for the whole process. Every method is safe from any thread.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_reader.hpp"
#include "platform/plugin.hpp"

namespace platform {

// The file name for a store name: characters outside [A-Za-z0-9._-] are percent-encoded, so a
// name built from a folder path can never reach another folder. Empty names, "." and "..",
// NULs, over-long names and names of the form of a save's temporary file are refused.
Result<std::string> store_file_name(std::string_view name);

// Removes the temporary files (`<file>.tmp-` and twelve hex digits) that saves of `file` killed
// mid-write left behind. A file a live writer still holds, a link, or anything but a regular
// file stays. Returns how many were removed.
std::size_t remove_stale_temporaries(const std::filesystem::path& file);

class Store {
 public:
  Store(std::filesystem::path file, Json contents) : file_(std::move(file)), contents_(std::move(contents)) {}

  const std::filesystem::path& file() const { return file_; }
  std::optional<Json> get(const std::string& key) const;
  void set(const std::string& key, Json value);
  bool erase(const std::string& key);
  bool has(const std::string& key) const;
  Json snapshot() const;  // the whole object
  void clear();
  // Writes the file atomically: a temporary file in the same folder, flushed, then renamed.
  Result<void> save() const;
  // Reads the file again, replacing the in-memory copy.
  Result<void> reload();

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable std::mutex save_mutex_;
  Json contents_;
};

class StoreCollection {
 public:
  explicit StoreCollection(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The shared store for `name`, loading its file on first use. A file that does not parse is
  // renamed aside (never overwritten) and the store starts empty. Unfinished saves of an earlier
  // run are removed first.
  Result<std::shared_ptr<Store>> open(std::string_view name);
  // The store if it is open already.
  std::shared_ptr<Store> find(std::string_view name);

  // Saves every open store; the first failure is reported after trying them all.
  Result<void> save_all();

  // Page resource ids: a number per open store.
  std::uint64_t resource_id(const std::shared_ptr<Store>& store);
  std::shared_ptr<Store> by_resource(std::uint64_t id);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Store>> stores_;
  std::map<std::uint64_t, std::shared_ptr<Store>> resources_;
  std::uint64_t next_resource_ = 1;
};

// Reads a JSON object file; a missing file is an empty object.
Result<Json> read_store_file(const std::filesystem::path& file);

// The "store" plug-in: manages a StoreCollection over App::paths().data_dir and offers the page
// load, get, set, delete, has, keys, values, entries, length, clear, reset, reload, save and
// get_store.
Plugin store_plugin();

}  // namespace platform
