/*
 * Checks and repairs UTF-8 with one shared scanner: valid_sequence judges the bytes at one
 * position, and both public functions advance by the length it reports. The check stops at the
 * first bad sequence, while the repair replaces it and goes on.
 */
#include "utf8.hpp"

namespace larkspan {

namespace {

// Length of the valid sequence starting at `i`, or 0 (then one byte is replaced, or the longest
// prefix of a truncated sequence, as the WHATWG decoder does).
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t& bad_length) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  bad_length = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // The narrower range for the second byte rejects overlong forms (E0 80 80), surrogates (ED A0
    // 80) and code points above U+10FFFF (F4 90 80 80).
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad_length = k;
      return 0;
    }
    unsigned char b = byte(i + k);
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      // The offending byte is left for the next round, as it may start a sequence itself: E2 82 41
      // becomes one U+FFFD followed by "A".
      bad_length = k;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0, bad = 0; i < text.size();) {
    std::size_t n = valid_sequence(text, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0, bad = 0; i < bytes.size();) {
    std::size_t n = valid_sequence(bytes, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace larkspan
