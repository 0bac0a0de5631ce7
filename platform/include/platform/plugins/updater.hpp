#pragma once
// The "updater" plug-in: looks for a newer release at the configured endpoint, downloads its
// package and, only after the package's signature verifies against the configured public key,
// replaces the application's own binary atomically. Settings: {"endpoints": [...], "pubkey": "..."}.

#include <optional>
#include <string>
#include <string_view>

#include "platform/json_reader.hpp"
#include "platform/plugin.hpp"

namespace platform {

// The running platform's target name, e.g. "linux-x86_64".
std::string updater_target();

// Verifies `data` against a detached signature in the signing tool's text form (untrusted
// comment, signature line, trusted comment, global signature) and a public key in its text form
// (an optional comment line, then base64 of "Ed", the key id and the key). Both the plain
// ("Ed") and the prehashed ("ED", BLAKE2b-512) signatures are accepted; the key ids must match
// and the trusted comment must carry a valid global signature.
Result<void> verify_signature(std::string_view data, std::string_view signature_text, std::string_view public_key_text);

struct UpdateOffer {
  std::string version;
  std::string url;
  std::string signature;  // the text form (decoded when the manifest carries it as base64)
  std::string notes;
  std::string date;
};

// Reads a release manifest for `target`; none when it offers nothing newer than `current`.
Result<std::optional<UpdateOffer>> read_manifest(const Json& manifest, std::string_view target, std::string_view current);

// Semantic-version order of the numeric parts: negative, zero or positive.
int compare_versions(std::string_view a, std::string_view b);

// Writes `bytes` beside `target`, flushes them to disk, keeps the target's mode and renames over
// it, so the target is either the old file or the whole new one.
Result<void> replace_file_atomically(const std::string& target, std::string_view bytes);

Plugin updater_plugin();

}  // namespace platform
