// larkspan-pack-assets <dist-dir> <out-dir> [--namespace <ns>]
//
// Packs the built front end into three generated files in <out-dir>:
//   packed_assets.bin  every distinct file content, brotli-compressed, concatenated
//   packed_assets.S    embeds the .bin into .rodata between two global symbols
//   packed_assets.cpp  the sorted key table, an open-addressing lookup (FNV-1a) and the
//                      script hashes, exposed as `<ns>::packed_assets()`
// Each key is "/" + the file's path relative to <dist-dir>. Symbolic links are followed, so a
// linked file is packed with the bytes it points to. Hidden entries (names starting with ".")
// are skipped. A missing <dist-dir> gives an empty table. Outputs are rewritten only when their
// contents change, so the build does not recompile an unchanged table.

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The best quality: about 20 s of CPU for 16 MB of scripts, so distinct contents are compressed
// in parallel, which brings a full pack to a few seconds.
constexpr int kBrotliQuality = 11;

struct Options {
  fs::path dist;
  fs::path out;
  std::string name_space = "larkspan";
};

struct SourceFile {
  std::string key;       // "/assets/index-abc.js"
  fs::path path;         // as found in the folder (links are followed when read)
  std::size_t blob = 0;  // index into the distinct contents
};

struct Blob {
  std::string content;
  std::string compressed;
  std::size_t offset = 0;  // in packed_assets.bin
};

using Sha256 = std::array<unsigned char, crypto_hash_sha256_BYTES>;

struct PackError {
  std::string message;
};

bool is_hidden(const fs::path& p) {
  const std::string name = p.filename().string();
  return !name.empty() && name.front() == '.';
}

bool is_script_key(std::string_view key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError{"cannot read " + path.string()};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw PackError{"cannot read " + path.string()};
  return bytes;
}

// Walks `dir` depth-first. Linked directories are entered unless they lead back into one of the
// directories being walked, which would never end.
void collect(const fs::path& dir, const std::string& key_prefix, std::set<fs::path>& open_dirs,
             std::vector<SourceFile>& files) {
  const fs::path canonical_dir = fs::canonical(dir);
  if (!open_dirs.insert(canonical_dir).second)
    throw PackError{"directory link cycle at " + dir.string()};

  for (const fs::directory_entry& item : fs::directory_iterator(dir)) {
    const fs::path& entry = item.path();
    if (is_hidden(entry)) continue;
    const std::string key = key_prefix + "/" + entry.filename().string();
    std::error_code ec;
    const fs::file_status target = fs::status(entry, ec);  // follows links
    if (ec || !fs::exists(target))
      throw PackError{"broken link or unreadable entry: " + entry.string()};
    if (fs::is_directory(target)) {
      collect(entry, key, open_dirs, files);
    } else if (fs::is_regular_file(target)) {
      files.push_back(SourceFile{key, entry});
    }
  }
  open_dirs.erase(canonical_dir);
}

std::string compress(const std::string& content) {
  std::string out(BrotliEncoderMaxCompressedSize(content.size()), '\0');
  if (out.empty()) out.resize(16);  // the bound is 0 only on overflow or empty input
  std::size_t out_size = out.size();
  const int ok = BrotliEncoderCompress(
      kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
      reinterpret_cast<const std::uint8_t*>(content.data()), &out_size,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) throw PackError{"brotli compression failed"};
  out.resize(out_size);
  return out;
}

void compress_all(std::vector<Blob>& blobs) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 16));
  {
    std::vector<std::jthread> pool;
    for (unsigned w = 0; w < workers; ++w) {
      pool.emplace_back([&] {
        for (std::size_t i = next++; i < blobs.size(); i = next++) {
          try {
            blobs[i].compressed = compress(blobs[i].content);
          } catch (const PackError&) {
            failed = true;
          }
        }
      });
    }
  }
  if (failed) throw PackError{"brotli compression failed"};
}

Sha256 sha256(const std::string& bytes) {
  Sha256 digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return digest;
}

std::string base64(const Sha256& digest) {
  std::string text(sodium_base64_ENCODED_LEN(digest.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), digest.data(), digest.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

// FNV-1a, 64 bits. The generated lookup carries the same function.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// A C++ string literal for arbitrary bytes. Octal escapes take at most three digits, so unlike
// hex escapes they cannot swallow the character that follows.
std::string cpp_literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

std::string assembler_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool is_identifier(const std::string& text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string symbol_prefix(const std::string& name_space) { return name_space + "_packed_assets"; }

std::string generate_assembler(const fs::path& bin, const std::string& symbols) {
  std::ostringstream s;
  s << "/* Generated by larkspan-pack-assets; do not edit. */\n"
    << "  .section .rodata\n"
    << "  .balign 16\n"
    << "  .global " << symbols << "_start\n"
    << "  .global " << symbols << "_end\n"
    << symbols << "_start:\n"
    << "  .incbin " << assembler_string(fs::absolute(bin).string()) << "\n"
    << symbols << "_end:\n"
    << "  .section .note.GNU-stack,\"\",@progbits\n";
  return s.str();
}

std::size_t slot_count_for(std::size_t keys) {
  std::size_t slots = 2;
  while (slots < keys * 2) slots *= 2;  // load factor at most one half
  return slots;
}

std::string generate_table(const std::vector<SourceFile>& files, const std::vector<Blob>& blobs,
                           const std::vector<std::string>& script_hashes, std::size_t bin_size,
                           const std::string& name_space, const std::string& symbols) {
  const std::size_t slots = slot_count_for(files.size());
  std::vector<std::uint32_t> slot_table(slots, 0);  // entry index + 1; 0 marks an empty slot
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::size_t slot = fnv1a(files[i].key) & (slots - 1);
    while (slot_table[slot] != 0) slot = (slot + 1) & (slots - 1);
    slot_table[slot] = static_cast<std::uint32_t>(i + 1);
  }

  std::ostringstream s;
  s << "// Generated by larkspan-pack-assets; do not edit.\n"
    << "#include <array>\n#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
    << "#include \"platform/assets.hpp\"\n\n";
  if (bin_size > 0) {
    s << "extern \"C\" const std::uint8_t " << symbols << "_start[" << bin_size << "];\n\n";
  }
  s << "namespace " << name_space << " {\nnamespace {\n\n"
    << "using platform::PackedAsset;\n\n"
    << "constinit const std::array<PackedAsset, " << files.size() << "> kAssets{{\n";
  for (const SourceFile& file : files) {
    const Blob& blob = blobs[file.blob];
    s << "    {" << cpp_literal(file.key) << ", {" << symbols << "_start + " << blob.offset << ", "
      << blob.compressed.size() << "}, " << blob.content.size() << "},\n";
  }
  s << "}};\n\n";

  s << "constinit const std::array<std::uint32_t, " << slots << "> kSlots{{";
  for (std::size_t i = 0; i < slots; ++i) s << (i % 16 == 0 ? "\n    " : " ") << slot_table[i] << ",";
  s << "\n}};\n\n";

  s << "constinit const std::array<std::string_view, " << script_hashes.size() << "> kScriptHashes{{\n";
  for (const std::string& hash : script_hashes) s << "    " << cpp_literal(hash) << ",\n";
  s << "}};\n\n";

  s << R"(constexpr std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

const PackedAsset* lookup(std::string_view key) {
  constexpr std::size_t mask = kSlots.size() - 1;
  for (std::size_t slot = fnv1a(key) & mask; kSlots[slot] != 0; slot = (slot + 1) & mask) {
    const PackedAsset& asset = kAssets[kSlots[slot] - 1];
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

}  // namespace

const platform::AssetTable& packed_assets() {
  static const platform::AssetTable table(platform::AssetTable::Source{
      .lookup = &lookup, .all = kAssets, .script_hashes = kScriptHashes});
  return table;
}

}  // namespace )" << name_space
    << "\n";
  return s.str();
}

// Writes through a temporary file and a rename, and only when the content differs, so an
// unchanged output keeps its time stamp.
void write_if_changed(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::exists(path, ec) && fs::file_size(path, ec) == content.size()) {
    if (read_file(path) == content) return;
  }
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) throw PackError{"cannot write " + temp.string()};
  }
  fs::rename(temp, path, ec);
  if (ec) throw PackError{"cannot replace " + path.string() + ": " + ec.message()};
}

Options parse_arguments(int argc, char** argv) {
  std::vector<std::string> positional;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--namespace" && i + 1 < argc) {
      options.name_space = argv[++i];
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2)
    throw PackError{"usage: larkspan-pack-assets <dist-dir> <out-dir> [--namespace <ns>]"};
  if (!is_identifier(options.name_space))
    throw PackError{"not a C++ namespace name: " + options.name_space};
  options.dist = positional[0];
  options.out = positional[1];
  return options;
}

void pack(const Options& options) {
  std::vector<SourceFile> files;
  if (fs::exists(options.dist)) {
    if (!fs::is_directory(options.dist)) throw PackError{"not a directory: " + options.dist.string()};
    std::set<fs::path> open_dirs;
    collect(options.dist, "", open_dirs, files);
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });

  // Identical contents are stored once; blobs are numbered in key order of first use.
  std::vector<Blob> blobs;
  std::map<Sha256, std::size_t> blob_by_digest;
  std::vector<std::string> script_hashes;
  for (SourceFile& file : files) {
    std::string content = read_file(file.path);
    const Sha256 digest = sha256(content);
    if (is_script_key(file.key)) script_hashes.push_back("'sha256-" + base64(digest) + "'");
    const auto [it, inserted] = blob_by_digest.try_emplace(digest, blobs.size());
    if (inserted) blobs.push_back(Blob{std::move(content), {}, 0});
    file.blob = it->second;
  }

  compress_all(blobs);
  std::string bin;
  for (Blob& blob : blobs) {
    blob.offset = bin.size();
    bin += blob.compressed;
  }

  fs::create_directories(options.out);
  const std::string symbols = symbol_prefix(options.name_space);
  const fs::path bin_path = options.out / "packed_assets.bin";
  write_if_changed(bin_path, bin);
  write_if_changed(options.out / "packed_assets.S", generate_assembler(bin_path, symbols));
  write_if_changed(options.out / "packed_assets.cpp",
                   generate_table(files, blobs, script_hashes, bin.size(), options.name_space, symbols));

  std::size_t raw = 0;
  for (const SourceFile& file : files) raw += blobs[file.blob].content.size();
  std::cout << "packed " << files.size() << " files (" << blobs.size() << " distinct, " << raw
            << " bytes) into " << bin.size() << " bytes\n";
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (sodium_init() < 0) throw PackError{"libsodium failed to initialise"};
    pack(parse_arguments(argc, argv));
    return 0;
  } catch (const PackError& error) {
    std::cerr << "larkspan-pack-assets: " << error.message << "\n";
  } catch (const fs::filesystem_error& error) {
    std::cerr << "larkspan-pack-assets: " << error.what() << "\n";
  }
  return 1;
}
