/*
 * Converts text and bytes between forms and reads files, environment variables and process memory
 * figures. No state is kept between calls: unfinished bytes of a UTF-8 stream live in the string
 * that the caller passes to sanitize_utf8(). Bad input shows in the result, as an empty optional,
 * false, zeros or replacement characters. The two base64 functions share one alphabet, and both
 * word searches build on find_word().
 */
#include "util.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace lk {

std::int64_t now_ms() {
  using namespace std::chrono;
  // The system clock can be set back, so the value suits timestamps, not measuring how long
  // something took.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

static int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Escapes that are not two hex digits stay as written: "%41" gives 4 * 16 + 1 = 65, "A", while
// "%4G" comes out unchanged.
std::string percent_decode(std::string_view in, bool plus_as_space) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    // Both digits must lie inside the input, so a "%4" at the very end is copied through.
    if (c == '%' && i + 2 < in.size()) {
      int h = hexval(in[i + 1]), l = hexval(in[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    if (c == '+' && plus_as_space) {
      out.push_back(' ');
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// Works byte by byte, so a multi-byte character becomes several escapes: "é" gives "%C3%A9". A
// slash is escaped too, so a whole path must be encoded segment by segment to keep its separators.
std::string percent_encode(std::string_view in) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : in) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
        c == '\'' || c == '(' || c == ')') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Changes bytes one for one, so offsets in the result also fit the input; find_word() and
// number_after_word() depend on that. The cast is needed because std::tolower is undefined for
// negative char values.
std::string to_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Running one step past the end emits the last field. Empty fields are kept: "a,,b" gives three,
  // and an empty input gives one empty string.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  // substr() clamps the length, so a text shorter than the prefix simply compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

static const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64_encode(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  while (i + 2 < in.size()) {
    unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                 static_cast<unsigned char>(in[i + 2]);
    out.push_back(kB64[(v >> 18) & 63]);
    out.push_back(kB64[(v >> 12) & 63]);
    out.push_back(kB64[(v >> 6) & 63]);
    out.push_back(kB64[v & 63]);
    i += 3;
  }
  // One or two bytes remain and are padded with zero bits. For "M" (77), the top six bits are 19,
  // "T", and the next six are 16, "Q", giving "TQ==".
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out.push_back(kB64[(v >> 18) & 63]);
    out.push_back(kB64[(v >> 12) & 63]);
    out.push_back(i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// Collects six bits per character and emits a byte once eight are there. Decoding ends at the
// first "=", and missing padding is accepted: "TQ" gives 19 * 64 + 16 = 1232, shifted right by 4
// to 77, "M". The four bits left over are dropped. Spaces and line breaks make the whole input
// fail.
std::optional<std::string> base64_decode(std::string_view in) {
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    const char* p = std::strchr(kB64, c);
    // strchr() also finds the terminating zero, so a NUL byte would otherwise pass as index 64.
    if (!p || c == 0) return std::nullopt;
    buf = (buf << 6) | static_cast<unsigned>(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buf >> bits) & 0xFF));
    }
  }
  return out;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (char ch : utf8) {
    auto c = static_cast<unsigned char>(ch);
    // Every lead byte starts one unit; a four-byte sequence is a surrogate pair.
    if ((c & 0xC0) != 0x80) ++units;
    // The lead byte was already counted once, so this makes four UTF-8 bytes measure two units.
    if (c >= 0xF0) ++units;
  }
  return units;
}

// Prepends what the last call kept in carry, then copies valid sequences whole. For a euro sign
// split as E2 82 and AC, the first call returns nothing and keeps two bytes, and the second
// returns the full character. Bytes still in carry when the stream ends are left to the caller.
std::string sanitize_utf8(std::string_view in_view, std::string* carry) {
  std::string in;
  if (carry && !carry->empty()) {
    in = *carry;
    carry->clear();
  }
  in.append(in_view);
  std::string out;
  out.reserve(in.size());
  static const char* repl = "\xEF\xBF\xBD";
  std::size_t i = 0, n = in.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    int len = 0;
    unsigned cp = 0;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else { out += repl; ++i; continue; }
    if (i + len > n) {
      // Possibly incomplete at the end: check the bytes we have.
      bool ok = true;
      for (std::size_t k = i + 1; k < n; ++k)
        if ((static_cast<unsigned char>(in[k]) & 0xC0) != 0x80) ok = false;
      // Without carry there is no next chunk to wait for, so the cut-off bytes are replaced, one
      // U+FFFD each.
      if (ok && carry) {
        *carry = in.substr(i);
        return out;
      }
      out += repl;
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok) {
      // Rejects overlong forms, surrogates and values past U+10FFFF. C0 AF, for instance, decodes
      // to 0x2F, which must be written as one byte.
      if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
          (cp >= 0xD800 && cp <= 0xDFFF))
        ok = false;
    }
    // Only the lead byte is skipped, so the bytes after it are examined afresh: C3 followed by "A"
    // gives U+FFFD and then "A".
    if (!ok) { out += repl; ++i; continue; }
    out.append(in, i, len);
    i += len;
  }
  return out;
}

bool looks_binary(std::string_view data) {
  // Only the first 8000 bytes are examined, so a NUL further on goes unnoticed.
  std::size_t n = std::min<std::size_t>(data.size(), 8000);
  for (std::size_t i = 0; i < n; ++i)
    if (data[i] == '\0') return true;
  return false;
}

std::optional<std::string> read_file(const fs::path& p, std::size_t limit) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return std::nullopt;
  std::string out;
  char buf[65536];
  while (f) {
    f.read(buf, sizeof buf);
    out.append(buf, static_cast<std::size_t>(f.gcount()));
    // The last read may overshoot the limit by up to a buffer, hence the cut. A longer file is
    // returned shortened, not refused.
    if (out.size() > limit) { out.resize(limit); break; }
  }
  return out;
}

bool write_file(const fs::path& p, std::string_view data) {
  std::error_code ec;
  // The error code is not examined, because opening the file fails below if the directory is still
  // missing.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<long long> env_int(const char* name) {
  auto v = env(name);
  if (!v || v->empty()) return std::nullopt;
  try {
    std::size_t pos = 0;
    long long n = std::stoll(*v, &pos);
    // Trailing text makes the value invalid: "12ms" stops at position 2 of 4. Text with no number
    // or one out of range throws and also ends as an empty optional.
    if (pos != v->size()) return std::nullopt;
    return n;
  } catch (...) {
    return std::nullopt;
  }
}

// A pid of 0 means this process. If the status file cannot be read, as for a process that is gone,
// both figures stay 0.
MemInfo mem_info(int pid) {
  MemInfo m;
  std::string path = pid ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status";
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    // Six is the length of the label; atol() skips the blanks after it and stops before the unit.
    if (starts_with(line, "VmRSS:")) m.rss_kib = std::atol(line.c_str() + 6);
    if (starts_with(line, "VmHWM:")) m.hwm_kib = std::atol(line.c_str() + 6);
  }
  return m;
}

static bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Finds the word at or after from, with no letter, digit or underscore on either side: "long" is
// not found in "longer" or "so_long".
static std::size_t find_word(std::string_view text, std::string_view word, std::size_t from = 0) {
  std::string lt = to_lower(text), lw = to_lower(word);
  std::size_t pos = from;
  while ((pos = lt.find(lw, pos)) != std::string::npos) {
    bool left = pos == 0 || !word_char(lt[pos - 1]);
    bool right = pos + lw.size() >= lt.size() || !word_char(lt[pos + lw.size()]);
    if (left && right) return pos;
    ++pos;
  }
  return std::string::npos;
}

bool has_word(std::string_view text, std::string_view word) {
  return find_word(text, word) != std::string::npos;
}

std::optional<long long> number_after_word(std::string_view text, std::string_view word) {
  std::size_t pos = find_word(text, word);
  while (pos != std::string::npos) {
    std::size_t i = pos + word.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    // At most eleven digits keeps std::stoll in range. A longer number, or none, moves the search
    // on to the next occurrence: "long text, long 20" gives 20.
    if (j > i && j - i < 12) return std::stoll(std::string(text.substr(i, j - i)));
    pos = find_word(text, word, pos + 1);
  }
  return std::nullopt;
}

// Goes by the extension alone, in either case; the file is not opened.
std::string mime_for_path(const fs::path& p) {
  std::string ext = to_lower(p.extension().string());
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".avif") return "image/avif";
  if (ext == ".pdf") return "application/pdf";
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".wav") return "audio/wav";
  if (ext == ".json") return "application/json";
  if (ext == ".html" || ext == ".htm") return "text/html";
  if (ext == ".css") return "text/css";
  if (ext == ".js" || ext == ".mjs") return "text/javascript";
  if (ext == ".md") return "text/markdown";
  return "application/octet-stream";
}

}  // namespace lk
