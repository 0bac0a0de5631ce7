// Verification of the signing tool's Ed25519 signatures with libsodium.

#include <sodium.h>

#include <cstring>
#include <vector>

#include "platform/plugins/updater.hpp"

namespace platform {

namespace {

// Splits at '\n' and drops a trailing '\r'. The views point into text, so they must not outlive
// it. Blank lines inside are kept, which preserves line positions: "a\n\nb" gives "a", "", "b",
// while "a\n" gives just "a".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

Result<std::string> decode(std::string_view text) {
  // Three bytes per four characters plus slack for a partial group: 56 characters reserve 45
  // bytes, enough for the 42 of a public key. The real length is set after decoding.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  // With no end pointer given, libsodium rejects input it cannot consume to the end; spaces and
  // tabs are skipped.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t",
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return fail("invalid base64");
  out.resize(length);
  return out;
}

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

Result<void> verify_signature(std::string_view data, std::string_view signature_text, std::string_view public_key_text) {
  // Public key: the last non-empty line that is not a comment.
  std::string_view key_line;
  for (auto line : lines_of(public_key_text))
    if (!line.empty() && line.rfind("untrusted comment:", 0) != 0) key_line = line;
  // If no key line was found, this decodes to zero bytes and fails the length check below.
  auto key = decode(key_line);
  // Layout: 2 bytes of algorithm, 8 of key id, then the 32-byte key, 42 in all.
  if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || key->compare(0, 2, "Ed") != 0)
    return fail("the update public key is not valid");

  auto lines = lines_of(signature_text);
  // Lines are read by position: untrusted comment, signature, trusted comment, global signature.
  // rfind(prefix, 0) matches at the start only.
  if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind("trusted comment: ", 0) != 0)
    return fail("the update signature is not valid");
  auto signature = decode(lines[1]);
  auto global = decode(lines[3]);
  if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES)
    return fail("the update signature is not valid");
  // Compares the 8 id bytes first, so a wrong key gets its own message rather than a general
  // mismatch.
  if (signature->compare(2, 8, *key, 2, 8) != 0)
    return fail("the update signature was made with another key (key ids differ)");

  // Both pointers skip the 10-byte header and borrow from key and signature, which must stay alive
  // until the last check.
  const unsigned char* public_key = bytes(*key) + 10;
  const unsigned char* sig = bytes(*signature) + 10;
  std::string algorithm = signature->substr(0, 2);
  int verified = -1;
  // "Ed" signs the data itself, "ED" its 64-byte BLAKE2b hash. The public key is marked "Ed" in
  // both cases.
  if (algorithm == "Ed") {
    verified = crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(data.data()), data.size(), public_key);
  } else if (algorithm == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig, digest, sizeof digest, public_key);
  } else {
    return fail("the update signature uses an unknown algorithm");
  }
  if (verified != 0) return fail("the update signature does not match the package");

  std::string trusted(lines[2].substr(std::strlen("trusted comment: ")));
  // The global signature covers the 64 raw signature bytes followed by the comment text without
  // its prefix, which ties the comment to this signature.
  std::string signed_comment = signature->substr(10) + trusted;
  if (crypto_sign_verify_detached(bytes(*global), bytes(signed_comment), signed_comment.size(), public_key) != 0)
    return fail("the update signature's trusted comment does not verify");
  return ok();
}

}  // namespace platform
