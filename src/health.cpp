/*
 * Asks a server over HTTP whether it is up, picks the local port to use, and turns durations and
 * optional texts into printable form. The health check resolves the fixed path against the given
 * address, performs one blocking libcurl request and reduces each failure to false. Port selection
 * takes a valid environment value first and otherwise asks the kernel, ending the program if that
 * fails. No state is shared between calls.
 */
#include "health.hpp"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "platform/json_reader.hpp"

namespace larkspan {

namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Returning the full byte count tells libcurl that the data was consumed; a different count would
// abort the transfer, and with no callback the body would be written to standard output.
std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool is_loopback_url(const boost::urls::url_view& url) {
  if (!url.has_authority()) return false;
  switch (url.host_type()) {
    case boost::urls::host_type::ipv4:
      return url.host_ipv4_address().to_bytes()[0] == 127;
    case boost::urls::host_type::ipv6:
      return url.host_ipv6_address().is_loopback();
    case boost::urls::host_type::name:
      return equals_ignoring_case(url.encoded_host(), "localhost");
    default:
      return false;
  }
}

bool check_health(const std::string& address, const std::optional<std::string>& password) {
  auto parsed = boost::urls::parse_uri(address);
  if (!parsed) return false;
  boost::urls::url target;
  auto reference = boost::urls::parse_relative_ref(kHealthPath);
  if (!reference) return false;
  if (auto resolved = boost::urls::resolve(*parsed, *reference, target); !resolved) return false;

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return false;
  std::string url(target.buffer());
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(kHealthCheckLimit).count()));
  // Keeps libcurl from using signals for its timeouts, which matters in a process with several
  // threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard_body);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // Loopback traffic never goes through a proxy; other addresses follow the environment's
  // proxies and their exclusion list.
  if (is_loopback_url(*parsed)) curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  if (password) {
    curl_easy_setopt(curl.get(), CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, kServerUsername);
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password->c_str());
  }
  if (curl_easy_perform(curl.get()) != CURLE_OK) return false;
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // Redirects are not followed, as libcurl leaves that off by default, so a 302 counts as
  // unhealthy.
  return status >= 200 && status <= 299;
}

std::optional<std::uint16_t> port_from_environment(const char* value) {
  if (!value) return std::nullopt;
  std::string_view text(value);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Five digits give at most 99999, so the sum below cannot overflow 32 bits. The limit also
  // refuses padded values such as "000080", while "+8080" has lost its sign by now and gives 8080.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::uint16_t get_server_port() {
  if (auto port = port_from_environment(std::getenv("FERNCAST_PORT"))) return *port;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel choose a free port during bind; getsockname then reads the choice back
  // into this same structure, in network byte order.
  address.sin_port = 0;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    platform::fatal("Failed to bind to find free port");
  }
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    platform::fatal("Failed to get local address");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string format_duration(std::chrono::nanoseconds duration) {
  std::uint64_t ns = static_cast<std::uint64_t>(duration.count());
  auto with_fraction = [](std::uint64_t value, std::uint64_t unit, const char* suffix) {
    std::string text = std::to_string(value / unit);
    std::uint64_t rest = value % unit;
    if (rest != 0) {
      std::string digits = std::to_string(rest);
      // Restores the leading zeros that to_string drops. For 2001000000 ns the rest is 1000000,
      // seven digits where the unit has nine decimal places, so two zeros go in front; "001000000"
      // then loses its trailing zeros and the result is "2.001s".
      std::string fraction(std::to_string(unit).size() - 1 - digits.size(), '0');
      fraction += digits;
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      text += "." + fraction;
    }
    return text + suffix;
  };
  if (ns >= 1'000'000'000) return with_fraction(ns, 1'000'000'000, "s");
  if (ns >= 1'000'000) return with_fraction(ns, 1'000'000, "ms");
  if (ns >= 1'000) return with_fraction(ns, 1'000, "\xC2\xB5s");
  return std::to_string(ns) + "ns";
}

std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + platform::debug_quoted(*text) + ")" : "None";
}

}  // namespace larkspan
