#pragma once
// The packed front end: a constant table from request path to a brotli-compressed file, generated
// at build time from dist/. Safe to use from any thread: the table never changes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

struct PackedAsset {
  std::string_view key;                        // "/index.html", "/assets/index-abc.js"
  std::span<const std::uint8_t> compressed;    // one complete brotli stream
  std::size_t size = 0;                        // uncompressed size
};

class AssetTable {
 public:
  // The generated table; `lookup` must be a constant-time function of the key.
  struct Source {
    const PackedAsset* (*lookup)(std::string_view key) = nullptr;
    std::span<const PackedAsset> all;                // every key, sorted by key
    std::span<const std::string_view> script_hashes;  // "'sha256-...'", one per script key in key order
  };

  explicit AssetTable(Source source) : source_(source) {}

  const PackedAsset* find(std::string_view key) const;

  // The four-step lookup for a request path: the path itself ("index.html" for an empty path),
  // path + ".html", path + "/index.html", then "index.html". Paths under "/assets/" and paths
  // whose last segment has a file extension are never answered with the entry page: a missing
  // file there is not found, while client-side routes (no extension) get the entry page.
  const PackedAsset* resolve(std::string_view request_path) const;

  std::span<const PackedAsset> all() const { return source_.all; }
  std::span<const std::string_view> script_hashes() const { return source_.script_hashes; }

  static Result<std::string> decompress(const PackedAsset& asset);

 private:
  Source source_;
};

// The Content-Type for a key, by its extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view key);

}  // namespace platform
