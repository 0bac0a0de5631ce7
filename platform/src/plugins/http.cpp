// The "http" plug-in: the page's fetch carried out by the shell's HttpClient. A request is
// registered with "fetch" (scope-checked), its head awaited with "fetch_send", its body pulled
// with "fetch_read_body" (bytes as base64 text inside the JSON answers) or, for the application's
// own page, streamed natively from app://localhost/__platform/http-body/<rid>/<bodyToken>.

#include <sodium.h>

#include "platform/app.hpp"
#include "platform/plugins/http.hpp"

namespace platform::scripts {
// Carries page requests to one HttpClient that the application manages; the commands keep no state
// of their own. "fetch" validates the description through read_http_request and answers with the
// id of the started transfer, which the other commands must pass back as "rid". Waiting for the
// head or a chunk blocks nothing: the invocation is copied into a callback that resolves or
// rejects it later. Window events cancel transfers by the label stored as their owner.
extern const std::string_view http;
}

namespace platform {

namespace {

std::string to_base64(std::string_view bytes) {
  // The length counts a terminating zero: 3 bytes need 4 characters, so 5 are reserved and the
  // string is cut back to 4. Empty input reserves 1 and ends empty.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

Result<std::string> from_base64(std::string_view text) {
  // Four characters decode to three bytes; the extra 3 covers the rounding down of the division.
  // For 8 characters there is room for 9 bytes and at most 6 are used.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  // No characters are skipped, so whitespace is an error, and with no end pointer given, so is
  // anything left over after the encoded text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return fail("the request body is not valid base64");
  out.resize(length);
  return out;
}

// Accepts the characters HTTP allows in methods and header names. Spaces, colons and line breaks
// fail, so a name cannot spill into the rest of its line. The unsigned char matters: std::isalnum
// is undefined for negative values.
bool is_token(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    bool ok = std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A line break would end the header and begin another, and a zero byte would end a C string early.
// An empty value passes.
bool is_header_value(std::string_view value) {
  for (unsigned char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

Json head_json(const HttpHead& head, std::uint64_t id) {
  Json headers = Json::array();
  // Pairs rather than an object, so that repeated names such as Set-Cookie and their order
  // survive.
  for (const auto& [name, value] : head.headers) headers.push_back(Json::array({name, value}));
  Json out = {{"status", head.status}, {"statusText", head.status_text}, {"url", head.url},
              {"headers", std::move(headers)}, {"rid", id}, {"bodyToken", head.body_token}};
  // The key is present only when the head already brings the whole body, even an empty one.
  if (head.complete_body) out["body"] = to_base64(*head.complete_body);
  return out;
}

// Relies on on_init having registered the client with the application.
HttpClient& client_of(const Invocation& inv) { return inv.app().state<HttpClient>(); }

Result<std::uint64_t> rid_arg(const Invocation& inv) { return inv.arg<std::uint64_t>("rid"); }

}  // namespace

// The request as the page describes it: {method, url, headers: [[name, value]], data (base64 or
// null), connectTimeout (ms), maxRedirections}.
Result<HttpRequest> read_http_request(const Invocation& inv) {
  auto config = inv.arg<Json>("clientConfig");
  if (!config) return std::move(config).take_error();
  const std::string command = "plugin:http|fetch";
  if (!config->is_object()) return fail("invalid args `clientConfig` for command `fetch`: expected a map");
  HttpRequest request;
  // cancel_owner finds the transfers of a page by this label.
  request.owner = inv.webview_label();
  const Json& c = *config;
  if (!c.contains("url") || !c["url"].is_string()) return fail(command + ": the request has no url");
  request.url = c["url"].get<std::string>();
  if (!inv.app().context().permissions.url_in_scope("http", "fetch", request.url))
    return fail(command + ": url not allowed on the configured scope: " + request.url);
  // Without a text method the request's default stays, and it goes through the same check.
  if (c.contains("method") && c["method"].is_string()) request.method = c["method"].get<std::string>();
  if (!is_token(request.method)) return fail(command + ": invalid method " + request.method);
  if (c.contains("headers") && c["headers"].is_array()) {
    for (const auto& pair : c["headers"]) {
      // One malformed pair fails the whole request instead of being dropped.
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        return fail(command + ": headers must be [name, value] pairs of text");
      std::string name = pair[0].get<std::string>(), value = pair[1].get<std::string>();
      if (!is_token(name) || !is_header_value(value)) return fail(command + ": invalid header " + name);
      request.headers.emplace_back(std::move(name), std::move(value));
    }
  }
  // Null or a missing key leaves the body untouched, while an empty string sets one of zero bytes.
  if (c.contains("data") && c["data"].is_string()) {
    auto body = from_base64(c["data"].get<std::string>());
    if (!body) return fail(command + ": " + body.error());
    request.body = std::move(*body);
  }
  // Negative, fractional or text values are ignored here and for maxRedirections, leaving the
  // defaults.
  if (c.contains("connectTimeout") && c["connectTimeout"].is_number_unsigned())
    request.connect_timeout_ms = c["connectTimeout"].get<long>();
  if (c.contains("maxRedirections") && c["maxRedirections"].is_number_unsigned())
    request.max_redirections = c["maxRedirections"].get<long>();
  return request;
}

Plugin http_plugin() {
  Plugin plugin;
  plugin.name = "http";
  plugin.page_script = std::string(scripts::http);
  plugin.on_init = [](App& app, const Json&) -> Result<void> {
    app.manage(std::make_shared<HttpClient>());
    // A page that goes away (reload, navigation, closed window) ends all its transfers.
    app.on_window_event([&app](const WindowEvent& event) {
      // A reload keeps the window, so Destroyed alone would leave the old page's transfers
      // running.
      if (event.kind == WindowEventKind::PageLoaded || event.kind == WindowEventKind::Destroyed)
        app.state<HttpClient>().cancel_owner(event.label);
    });
    return ok();
  };
  plugin.commands["fetch"] = immediate([](const Invocation& inv) -> Result<Json> {
    auto request = read_http_request(inv);
    if (!request) return std::move(request).take_error();
    // The answer is the new transfer's id; the status and headers come through "fetch_send".
    return Json(client_of(inv).start(std::move(*request)));
  });
  plugin.commands["fetch_send"] = [](Invocation inv) {
    auto rid = rid_arg(inv);
    if (!rid) return inv.reject(rid.error());
    std::uint64_t id = *rid;
    client_of(inv).on_head(id, [inv, id](Result<HttpHead> head) {
      if (!head) return inv.reject(head.error());
      inv.resolve(head_json(*head, id));
    });
  };
  plugin.commands["fetch_read_body"] = [](Invocation inv) {
    auto rid = rid_arg(inv);
    if (!rid) return inv.reject(rid.error());
    // One call answers with one chunk, so a longer body takes repeated calls until "done" is true.
    client_of(inv).read(*rid, [inv](Result<BodyChunk> chunk) {
      if (!chunk) return inv.reject(chunk.error());
      inv.resolve(Json{{"data", to_base64(chunk->bytes)}, {"done", chunk->done}});
    });
  };
  // Shared by both cancel commands: cancelling the body ends the whole transfer.
  auto cancel = immediate([](const Invocation& inv) -> Result<Json> {
    auto rid = rid_arg(inv);
    if (!rid) return std::move(rid).take_error();
    client_of(inv).cancel(*rid);
    return Json(nullptr);
  });
  plugin.commands["fetch_cancel"] = cancel;
  plugin.commands["fetch_cancel_body"] = cancel;
  return plugin;
}

}  // namespace platform
