// The packed front end: the generated table built from fixtures/dist, request-path resolution,
// decompression and content types.

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/assets.hpp"

namespace larkspan_test {
// Only declared here, so the definition must keep this namespace and signature or the test will
// not link. One test keeps a reference to an entry after the call has returned, so the table has
// to outlive the call.
const platform::AssetTable& packed_assets();
}

namespace {

using platform::AssetTable;
using platform::PackedAsset;

// The macro has to come from the build and name the fixture folder; read_fixture adds the slash
// after it.
const std::string kFixtures = LARKSPAN_TEST_FIXTURES;

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened records a
// failure and yields an empty string, so the caller's comparison still runs.
std::string read_fixture(const std::string& relative) {
  std::ifstream in(kFixtures + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Failures come back as text in angle brackets, so a comparison prints the cause instead of
// dereferencing a null entry: a missing "/x.js" yields "<no key /x.js>".
std::string unpacked(std::string_view key) {
  const PackedAsset* asset = larkspan_test::packed_assets().find(key);
  if (!asset) return "<no key " + std::string(key) + ">";
  auto bytes = AssetTable::decompress(*asset);
  return bytes ? *bytes : "<error " + bytes.error() + ">";
}

// Builds the quoted form a content security policy uses for a hash. The 32-byte digest becomes 44
// base64 characters with padding, and the buffer length also counts the terminating zero.
// sodium_init returns 1 when the library is already initialised, hence the check for 0 or more.
std::string sha256_source_expression(const std::string& bytes) {
  EXPECT_GE(sodium_init(), 0);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

TEST(PackedAssets, HoldsEveryVisibleFileSortedAndFindable) {
  const AssetTable& table = larkspan_test::packed_assets();
  std::vector<std::string> keys;
  for (const PackedAsset& asset : table.all()) {
    keys.emplace_back(asset.key);
    // Compares addresses, so the loop variable must stay a reference; a copy of the entry would
    // never match.
    EXPECT_EQ(table.find(asset.key), &asset) << asset.key;
    EXPECT_EQ(unpacked(asset.key), read_fixture("dist" + std::string(asset.key))) << asset.key;
  }
  // The whole list is compared in order, which catches a missing file, an extra one and a wrong
  // sort alike. The order is by byte: "/assets/zig-L" comes before "/assets/zig-V", and "/docs"
  // before "/favicon".
  const std::vector<std::string> expected = {
      "/assets/index-C3m9qXa1.css", "/assets/worker-B1x2Y3z4.mjs", "/assets/zig-LhWa2ADv.js",
      "/assets/zig-VOosw3JB.js",    "/docs/index.html",           "/favicon.ico",
      "/index.html"};
  EXPECT_EQ(keys, expected);  // ".hidden-notes" is left out
  EXPECT_EQ(table.find("/nothing.js"), nullptr);
  EXPECT_EQ(table.find(""), nullptr);
}

// The fixture's favicon is a link out of the folder; the table must hold the icon it points
// to, not the link's text.
TEST(PackedAssets, LinkedFileIsPackedWithTheBytesItPointsTo) {
  const std::string icon = read_fixture("icons/favicon.ico");
  // The explicit length is needed because the literal begins with a zero byte and would otherwise
  // make an empty string. Asserting stops the test when the fixture itself is not the icon; two
  // equal but wrong values would otherwise pass.
  ASSERT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4));
  EXPECT_EQ(unpacked("/favicon.ico"), icon);
}

// Sharing is proved by equal data pointers, since equal contents alone would also hold for two
// separate copies. The last check shows that the same file name in two folders does not lead to
// sharing.
TEST(PackedAssets, IdenticalFilesShareOneStoredValue) {
  const AssetTable& table = larkspan_test::packed_assets();
  const PackedAsset* first = table.find("/assets/zig-LhWa2ADv.js");
  const PackedAsset* second = table.find("/assets/zig-VOosw3JB.js");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->compressed.data(), second->compressed.data());
  EXPECT_EQ(first->compressed.size(), second->compressed.size());
  EXPECT_EQ(unpacked(first->key), unpacked(second->key));
  EXPECT_NE(table.find("/index.html")->compressed.data(), table.find("/docs/index.html")->compressed.data());
}

// There is one hash for each script key, not for each distinct content: the two identical zig
// files give two equal entries, at 1 and 2. The .mjs file counts as a script, while the style
// sheet and the pages do not. Names lack the leading slash here because "dist/" is put before
// them.
TEST(PackedAssets, ScriptHashesFollowScriptKeysInOrder) {
  const auto hashes = larkspan_test::packed_assets().script_hashes();
  const std::vector<std::string> scripts = {"assets/worker-B1x2Y3z4.mjs", "assets/zig-LhWa2ADv.js",
                                            "assets/zig-VOosw3JB.js"};
  ASSERT_EQ(hashes.size(), scripts.size());
  for (std::size_t i = 0; i < scripts.size(); ++i)
    EXPECT_EQ(hashes[i], sha256_source_expression(read_fixture("dist/" + scripts[i]))) << scripts[i];
  EXPECT_EQ(hashes[1], hashes[2]);
  EXPECT_NE(hashes[0], hashes[1]);
}

struct ResolveCase {
  std::string_view request;
  std::string_view key;  // empty: not found
};

// An unknown path without an extension gets the entry page, as "/session/abc123" does, but
// "/missing.png" and anything missing under "/assets/" is not found. Escapes are decoded before
// the lookup, so "%2D" matches "-" and "%2e%2e" counts as "..". A ".." segment is refused even
// where the path would lead back to a packed file, as in "/docs/../index.html".
TEST(PackedAssets, ResolveRequestPaths) {
  const ResolveCase cases[] = {
      // the entry page and client-side routes
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/session/abc123", "/index.html"},
      {"/L3dvcmsvcHJvamVjdA/session", "/index.html"},
      {"/session/abc?tab=review#top", "/index.html"},
      {"/index", "/index.html"},
      // files and folders
      {"/favicon.ico", "/favicon.ico"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/zig-LhWa2ADv.js?v=3", "/assets/zig-LhWa2ADv.js"},
      {"/assets/zig-LhWa2ADv.js#frag", "/assets/zig-LhWa2ADv.js"},
      {"/assets/zig%2DLhWa2ADv.js", "/assets/zig-LhWa2ADv.js"},
      {"assets/index-C3m9qXa1.css", "/assets/index-C3m9qXa1.css"},
      // missing files are not answered with HTML
      {"/assets/missing.js", ""},
      {"/assets/some-route", ""},
      {"/missing.png", ""},
      {"/docs/missing.css", ""},
      // paths that try to leave the folder or smuggle bytes
      {"/..%2f..%2fetc/passwd", ""},
      {"/../index.html", ""},
      {"/docs/../index.html", ""},
      {"/%2e%2e/index.html", ""},
      {"/session/..", ""},
      {"/index.html%00.png", ""},
      {"/index%00", ""},
      {"/bad%zzescape", ""},
      {"/truncated%2", ""},
  };
  const AssetTable& table = larkspan_test::packed_assets();
  for (const ResolveCase& c : cases) {
    const PackedAsset* asset = table.resolve(c.request);
    EXPECT_EQ(asset ? asset->key : std::string_view(), c.key) << "request \"" << c.request << "\"";
  }
}

// The fallback to the entry page must also give null when the table has no entry page.
TEST(PackedAssets, EmptyTableFindsNothing) {
  const AssetTable empty(AssetTable::Source{});
  EXPECT_EQ(empty.find("/index.html"), nullptr);
  EXPECT_EQ(empty.resolve("/"), nullptr);
  EXPECT_EQ(empty.resolve("/session/abc"), nullptr);
}

TEST(PackedAssets, DecompressRejectsDamagedStreams) {
  const PackedAsset& good = *larkspan_test::packed_assets().find("/index.html");
  const std::vector<std::uint8_t> original(good.compressed.begin(), good.compressed.end());
  // The untouched entry has to unpack first; otherwise the refusals below would prove nothing
  // about the damage.
  ASSERT_TRUE(AssetTable::decompress(good));

  const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13, 0x37};
  const std::vector<std::uint8_t> truncated(original.begin(), original.begin() + original.size() / 2);
  std::vector<std::uint8_t> trailing = original;
  trailing.push_back(0x00);

  // The span does not own its bytes, so the vectors above must live until the loop ends. The size
  // is the recorded unpacked length, which must match exactly: one byte less or more is refused.
  struct Case {
    const char* what;
    std::span<const std::uint8_t> bytes;
    std::size_t size;
  };
  const Case cases[] = {
      {"garbage", garbage, 64},
      {"empty stream", {}, 0},
      {"truncated stream", truncated, good.size},
      {"bytes after the stream", trailing, good.size},
      {"recorded size too small", original, good.size - 1},
      {"recorded size too large", original, good.size + 1},
  };
  for (const Case& c : cases) {
    const auto result = AssetTable::decompress(PackedAsset{"/index.html", c.bytes, c.size});
    EXPECT_FALSE(result) << c.what;
    if (!result) {
      // The error has to name the asset's key, so that a damaged entry can be identified from the
      // message.
      EXPECT_NE(result.error().find("/index.html"), std::string::npos) << result.error();
    }
  }
}

// The last extension decides, so ".js.map" is JSON, and case does not matter, as "/FAVICON.ICO"
// shows. A dot in a folder name is no extension: "/assets.d/blob" gets the same binary default as
// an unknown extension.
TEST(PackedAssets, ContentTypesByExtension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/assets/index-abc.js", "application/javascript"},
      {"/assets/worker-abc.mjs", "application/javascript"},
      {"/assets/index-abc.css", "text/css"},
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/data.json", "application/json"},
      {"/assets/index-abc.js.map", "application/json"},
      {"/assets/ghostty-vt-abc.wasm", "application/wasm"},
      {"/assets/inter-abc.woff2", "font/woff2"},
      {"/assets/mono-abc.woff", "font/woff"},
      {"/assets/KaTeX_Main-abc.ttf", "font/ttf"},
      {"/favicon.svg", "image/svg+xml"},
      {"/favicon-96x96.png", "image/png"},
      {"/FAVICON.ICO", "image/x-icon"},
      {"/assets/staplebops-01-abc.aac", "audio/aac"},
      {"/site.webmanifest", "application/manifest+json"},
      {"/robots.txt", "text/plain; charset=utf-8"},
      {"/_headers", "application/octet-stream"},
      {"/assets.d/blob", "application/octet-stream"},
      {"/archive.xyz", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(platform::content_type_for(key), type) << key;
}

}  // namespace
