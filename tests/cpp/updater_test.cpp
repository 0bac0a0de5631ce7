/*
 * Exercises the updater's signature check, manifest reading, version order and file replacement
 * without a network. Signer makes fresh keys and writes the public key and signature texts in
 * minisign's layout, so no key files are needed. The signature test hands these texts straight to
 * verify_signature, while the manifest test wraps one in base64 inside a JSON manifest and
 * verifies what read_manifest gives back. The replacement test works on a real file in its own
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/plugins/updater.hpp"

using namespace platform;

namespace {

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the closing NUL that libsodium writes: 3 bytes give a length of 5,
  // so the last character goes and 4 remain.
  out.pop_back();
  return out;
}

std::string sign(const std::string& message, const unsigned char* secret) {
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret);
  return sig;
}

// A key pair and the signing tool's text forms, made here with libsodium.
struct Signer {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string key_id;

  Signer() {
    // sodium_init returns 1 when it has already run, so a second Signer in the same process passes
    // too.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
    key_id.resize(8);
    // Random ids keep two signers apart, which the "key ids differ" case depends on.
    randombytes_buf(key_id.data(), key_id.size());
  }
  std::string public_key_text() const {
    // The encoded part is 2 bytes of algorithm tag, 8 of key id and 32 of key: 42 bytes, or 56
    // base64 characters.
    return "untrusted comment: minisign public key\n" + base64("Ed" + key_id + std::string(reinterpret_cast<const char*>(pk), sizeof pk)) + "\n";
  }
  // Signs the data itself under the tag "Ed", or its 64-byte BLAKE2b hash under "ED" when
  // prehashed. An empty id means the signer's own; another id lets a test claim a key that did not
  // sign.
  std::string signature_text(const std::string& data, bool prehashed = false, std::string id = "") const {
    std::string message = data;
    if (prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    }
    std::string sig = sign(message, sk);
    std::string trusted = "timestamp:1700000000\tfile:larkspan";
    // The second signature covers the first one's raw bytes followed by the trusted comment
    // without its label, which ties the comment to this signature.
    std::string global = sign(sig + trusted, sk);
    return "untrusted comment: signature from the release key\n" +
           base64((prehashed ? "ED" : "Ed") + (id.empty() ? key_id : id) + sig) + "\ntrusted comment: " + trusted +
           "\n" + base64(global) + "\n";
  }
};

}  // namespace

TEST(Updater, SignatureVerifiesOnlyForTheExactPackageAndKey) {
  Signer signer, stranger;
  std::string package = "\x7f" "ELF the new application binary";
  EXPECT_TRUE(verify_signature(package, signer.signature_text(package), signer.public_key_text()));
  EXPECT_TRUE(verify_signature(package, signer.signature_text(package, true), signer.public_key_text()));

  std::string changed = package;
  // Flips the lowest bit of the "t" in "the", making it "u"; the length stays the same, so only
  // the content can give the change away.
  changed[5] ^= 1;
  // The error fragment shows which check refused a row. A stranger's signature normally stops at
  // the key id; made under the signer's id it passes that comparison and has to fail on the
  // signature itself.
  struct Case {
    std::string name, data, signature, key, error;
  } refused[] = {
      {"one byte changed", changed, signer.signature_text(package), signer.public_key_text(), "does not match the package"},
      {"prehashed, one byte changed", changed, signer.signature_text(package, true), signer.public_key_text(), "does not match"},
      {"another key", package, stranger.signature_text(package), signer.public_key_text(), "key ids differ"},
      {"another key, same id", package, stranger.signature_text(package, false, signer.key_id), signer.public_key_text(), "does not match"},
      {"missing signature", package, "", signer.public_key_text(), "not valid"},
      {"no key configured", package, signer.signature_text(package), "", "public key is not valid"},
  };
  for (const auto& c : refused) {
    auto r = verify_signature(c.data, c.signature, c.key);
    ASSERT_FALSE(r) << c.name;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.name << ": " << r.error();
  }
  // A forged trusted comment breaks the global signature.
  std::string forged = signer.signature_text(package);
  // Both texts are 13 characters long. The package signature is untouched, so the refusal has to
  // come from the global one.
  forged.replace(forged.find("file:larkspan"), 13, "file:evilware");
  EXPECT_FALSE(verify_signature(package, forged, signer.public_key_text()));
}

TEST(Updater, ManifestOffersOnlyANewerSignedPackageForThisTarget) {
  Signer signer;
  std::string package = "package bytes";
  std::string signature = signer.signature_text(package);
  Json manifest = {{"version", "1.2.0"},
                   {"notes", "fixes"},
                   {"pub_date", "2025-01-01T00:00:00Z"},
                   {"platforms", {{"linux-x86_64", {{"url", "https://updates.example/p"}, {"signature", base64(signature)}}}}}};
  auto offer = read_manifest(manifest, "linux-x86_64", "1.1.53");
  ASSERT_TRUE(offer) << offer.error();
  // The outer result tells whether the manifest could be used, the inner value whether it holds an
  // update.
  ASSERT_TRUE(*offer);
  EXPECT_EQ((*offer)->version, "1.2.0");
  // The manifest carries the whole signature text in base64, and read_manifest returns it decoded,
  // ready for verify_signature.
  EXPECT_EQ((*offer)->signature, signature);
  EXPECT_TRUE(verify_signature(package, (*offer)->signature, signer.public_key_text()));

  auto same = read_manifest(manifest, "linux-x86_64", "1.2.0");
  ASSERT_TRUE(same);
  // An equal version is a success with an empty offer, not an error.
  EXPECT_FALSE(*same);
  // A target that the manifest does not list is an error, and so is a plain http address below,
  // even though the version is newer.
  EXPECT_FALSE(read_manifest(manifest, "linux-aarch64", "1.1.53"));
  manifest["platforms"]["linux-x86_64"]["url"] = "http://updates.example/p";
  EXPECT_FALSE(read_manifest(manifest, "linux-x86_64", "1.1.53"));
  EXPECT_LT(compare_versions("1.1.53", "1.2.0"), 0);
  // A leading "v" is accepted, and parts compare as numbers: 10 is above 9, though as text "10"
  // sorts before "9".
  EXPECT_GT(compare_versions("v1.10.0", "1.9.9"), 0);
}

TEST(Updater, ReplacesTheBinaryWholeAndKeepsItsMode) {
  auto folder = std::filesystem::temp_directory_path() / ("updater-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto target = (folder / "larkspan").string();
  { std::ofstream(target) << "old"; }
  ::chmod(target.c_str(), 0751);
  ASSERT_TRUE(replace_file_atomically(target, "new binary"));
  std::stringstream text;
  text << std::ifstream(target).rdbuf();
  EXPECT_EQ(text.str(), "new binary");
  struct stat info{};
  ::stat(target.c_str(), &info);
  // A file newly made by a stream has no execute bits, so 0751 shows that the old mode was carried
  // over.
  EXPECT_EQ(info.st_mode & 07777, 0751u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
  // With no parent folder there is nowhere to write, and this must come back as a failed result.
  EXPECT_FALSE(replace_file_atomically((folder / "missing-dir" / "x").string(), "y"));
  std::filesystem::remove_all(folder);
}
