/*
 * Turns a request path into one of the packed front-end files and unpacks it. resolve cuts the
 * query, decodes the escapes and refuses unusable paths, then tries a short list of keys through
 * the source's lookup function, ending with the entry page for paths that look like page
 * addresses. decompress takes the asset that was found and yields its bytes, checked against the
 * recorded size. content_type_for works from a key alone, so it should be given the key that was
 * found, not the path that was asked for.
 */
#include "platform/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view kEntryPage = "/index.html";

// The path part of a request target: everything before a query string or fragment.
std::string_view strip_query_and_fragment(std::string_view target) {
  // With neither mark present find_first_of gives npos and substr keeps the whole target. Cutting
  // before decoding keeps an escaped "%3F" as part of the path.
  return target.substr(0, target.find_first_of("?#"));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes a path. A malformed escape gives no path at all.
std::optional<std::string> percent_decode(std::string_view path) {
  std::string decoded;
  decoded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      decoded += path[i];
      continue;
    }
    // Both digits must lie inside the path: in "/a%4" the escape is at 2 and 2 + 2 equals the size
    // 4, so it is refused before the reads below.
    if (i + 2 >= path.size()) return std::nullopt;
    const int high = hex_value(path[i + 1]);
    const int low = hex_value(path[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, a slash. The result is not decoded a second time: "%252e"
    // becomes the text "%2e".
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// Decoded paths that can never name a packed file and must not reach the fallbacks: a NUL, or a
// ".." segment (including ones that were spelled "%2e%2e" or followed "%2f").
bool is_refused(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= path.size()) {
    // Only a whole segment counts: "/a/../b" is refused, "/a..b" is not. With no slash left, end
    // is the path size, so start moves past it and the loop stops.
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string_view last_segment(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "app.js" and "logo.v3.png" have one; "session", ".hidden" and "name." do not.
bool has_extension(std::string_view segment) {
  const std::size_t dot = segment.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < segment.size();
}

// Requests for files (assets, or anything with an extension) must fail when the file is
// missing: answering them with the entry page hands HTML to a script or image request.
bool may_fall_back_to_entry_page(std::string_view path) {
  return !path.starts_with("/assets/") && !has_extension(last_segment(path));
}

// Lets the unique_ptr in decompress free the decoder on each of its return paths.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

// A table without a lookup function behaves like an empty one.
const PackedAsset* AssetTable::find(std::string_view key) const {
  return source_.lookup ? source_.lookup(key) : nullptr;
}

const PackedAsset* AssetTable::resolve(std::string_view request_path) const {
  const std::optional<std::string> decoded = percent_decode(strip_query_and_fragment(request_path));
  if (!decoded || is_refused(*decoded)) return nullptr;

  // Keys are looked up with a leading slash, so "chat" and "/chat" find the same file.
  std::string path = decoded->starts_with('/') ? *decoded : "/" + *decoded;
  if (path == "/") return find(kEntryPage);

  // The exact key wins, then the page file, then the folder's index. "/chat" tries "/chat",
  // "/chat.html" and "/chat/index.html" in that order.
  if (const PackedAsset* asset = find(path)) return asset;
  if (const PackedAsset* asset = find(path + ".html")) return asset;
  // Drops one trailing slash, so that "/docs/" leads to "/docs/index.html" and not
  // "/docs//index.html".
  const std::string_view directory = path.ends_with('/') ? std::string_view(path).substr(0, path.size() - 1)
                                                         : std::string_view(path);
  if (const PackedAsset* asset = find(std::string(directory) + "/index.html")) return asset;
  // "/session/42" ends at the entry page, while a missing "/assets/app.js" or "/logo.png" gives
  // null.
  return may_fall_back_to_entry_page(path) ? find(kEntryPage) : nullptr;
}

// The whole input and a buffer of the recorded size are handed over in one call, so no loop has to
// refill either side.
Result<std::string> AssetTable::decompress(const PackedAsset& asset) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return fail("out of memory while decompressing " + std::string(asset.key));

  std::string out(asset.size, '\0');
  std::size_t available_in = asset.compressed.size();
  const std::uint8_t* next_in = asset.compressed.data();
  std::size_t available_out = out.size();
  std::uint8_t* next_out = reinterpret_cast<std::uint8_t*>(out.data());

  const BrotliDecoderResult result = BrotliDecoderDecompressStream(
      decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
  switch (result) {
    case BROTLI_DECODER_RESULT_SUCCESS:
      // Success only says that the stream has ended. Input left over means extra bytes after it;
      // room left over means the file is shorter than recorded and would go out padded with NULs.
      if (available_in != 0 || available_out != 0)
        return fail("packed asset " + std::string(asset.key) + " does not match its recorded size");
      return out;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
      return fail("packed asset " + std::string(asset.key) + " is larger than its recorded size");
    case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
      return fail("packed asset " + std::string(asset.key) + " is truncated");
    case BROTLI_DECODER_RESULT_ERROR:
      break;
  }
  // The error code belongs to the decoder, so it is read while the decoder is still alive.
  return fail("packed asset " + std::string(asset.key) + " is corrupt: " +
              BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
}

std::string_view content_type_for(std::string_view key) {
  // The count must match the rows: a spare empty row would match a key that ends in a dot and
  // return an empty type.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {"js", "application/javascript"},
      {"mjs", "application/javascript"},
      {"css", "text/css"},
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      {"ico", "image/x-icon"},
      {"aac", "audio/aac"},
      {"webmanifest", "application/manifest+json"},
      {"txt", "text/plain; charset=utf-8"},
  }};
  // Looking at the last segment alone keeps a dot in a folder name from counting: "/v1.2/data" has
  // no extension here.
  const std::string_view segment = last_segment(key);
  const std::size_t dot = segment.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string_view extension = segment.substr(dot + 1);
  const auto equals_ignoring_case = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Folds ASCII letters by hand, so the process locale plays no part: "LOGO.PNG" gives
      // image/png.
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  };
  for (const auto& [known, type] : kTypes) {
    if (equals_ignoring_case(extension, known)) return type;
  }
  return "application/octet-stream";
}

}  // namespace platform
