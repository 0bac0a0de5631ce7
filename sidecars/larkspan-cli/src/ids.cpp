/*
 * Makes ids that sort by time. next_value() turns the clock and a counter into a 48-bit number
 * kept above the last one handed out, format() writes it as hex plus random characters, and
 * observe() raises the shared last value so that later numbers come after a client's id. The
 * clock, counter and last value are shared between threads and change only under g_mu.
 */
#include "ids.hpp"

#include <chrono>
#include <mutex>
#include <random>

namespace lk::ids {

namespace {
constexpr std::uint64_t kMask = (std::uint64_t{1} << 48) - 1;
constexpr const char* kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::mutex g_mu;
std::uint64_t g_last_ms = 0;
std::uint64_t g_counter = 0;
std::uint64_t g_last_value = 0;

std::mt19937_64& rng() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return gen;
}

std::uint64_t next_value() {
  using namespace std::chrono;
  std::uint64_t ms = static_cast<std::uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  std::lock_guard<std::mutex> lock(g_mu);
  if (ms != g_last_ms) {
    g_last_ms = ms;
    g_counter = 0;
  }
  ++g_counter;
  // The counter fills the low 12 bits: millisecond 1000 with counter 1 gives 4096001, in hex
  // 3e8001.
  std::uint64_t v = (ms * 4096 + g_counter) & kMask;
  // When the clock steps back or observe() has noted a later id, counting goes on from the last
  // value.
  if (v <= g_last_value) v = g_last_value + 1;
  g_last_value = v & kMask;
  return g_last_value;
}

std::string format(std::string_view prefix, std::uint64_t v) {
  static const char* hex = "0123456789abcdef";
  std::string out(prefix);
  out.push_back('_');
  for (int shift = 44; shift >= 0; shift -= 4) out.push_back(hex[(v >> shift) & 15]);
  out += random_base62(14);
  return out;
}
}  // namespace

std::string random_base62(std::size_t n) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(kAlphabet[rng()() % 62]);
  return out;
}

std::string ascending(std::string_view prefix) { return format(prefix, next_value()); }

// The complement turns the order round: 1 becomes fffffffffffe and 2 becomes fffffffffffd, which
// sorts first. The mask drops the upper 16 bits that ~ sets.
std::string descending(std::string_view prefix) { return format(prefix, ~next_value() & kMask); }

static bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
static bool is_b62(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool valid(std::string_view id, std::string_view prefix) {
  // The size test comes first so that the indexing here and in the loops stays in range.
  if (id.size() != 30 || id.substr(0, 3) != prefix || id[3] != '_') return false;
  for (std::size_t i = 4; i < 16; ++i)
    if (!is_hex(id[i])) return false;
  for (std::size_t i = 16; i < 30; ++i)
    if (!is_b62(id[i])) return false;
  return true;
}

std::optional<std::uint64_t> value_of(std::string_view id) {
  if (id.size() != 30 || id[3] != '_') return std::nullopt;
  std::uint64_t v = 0;
  for (std::size_t i = 4; i < 16; ++i) {
    char c = id[i];
    if (!is_hex(c)) return std::nullopt;
    v = (v << 4) | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return v;
}

void observe(std::string_view id) {
  auto v = value_of(id);
  if (!v) return;
  std::lock_guard<std::mutex> lock(g_mu);
  if (*v > g_last_value) g_last_value = *v;
}

}  // namespace lk::ids
