/*
 * Plays both sides of an OAuth sign-in locally and merges configured providers into the provider
 * list. Authorize answers the address of a page that shows a code computed from provider and
 * method. In "code" mode the callback compares the code sent to it; in "auto" mode it polls until
 * the page's approve link has put the provider into the shared approvals set. Either way success
 * is recorded under the store's "auth" key.
 */
#include "standin_oauth.hpp"

#include "app.hpp"
#include "catalog.hpp"
#include "util.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <map>
#include <set>

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;
using Aw = asio::awaitable<Response>;

namespace {

// An "auto" sign-in waits this long for the page's approval.
constexpr auto kAutoWait = std::chrono::minutes(10);

// Approvals given on the page and not yet taken by a waiting callback, per server and provider.
std::map<const App*, std::set<std::string>>& approvals() {
  // Keyed by the server's address, so several App objects in one process don't see each other's
  // approvals. Looking up a new server creates an empty set.
  static std::map<const App*, std::set<std::string>> map;
  return map;
}

// The result fits element text and double-quoted attributes; a single quote passes through
// unchanged, so the markup here quotes attributes with double quotes.
std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Accepts only a JSON integer: both "1" and 1.0 are refused as a bad request.
int method_of(const json& body) {
  if (!body.contains("method") || !body["method"].is_number_integer()) throw_bad_request("The method index is missing");
  return body["method"].get<int>();
}

// Reads the whole "auth" object, replaces this provider's entry and writes it back, so other
// providers keep theirs. Only the type and the time are stored, no token.
void store_credentials(App& app, const std::string& provider) {
  json all = app.store->get_kv("auth").value_or(json::object());
  all[provider] = {{"type", "oauth"}, {"set", now_ms()}};
  app.store->put_kv("auth", all);
}

// Shared gate of authorize, callback and page. An unknown provider is reported as not found before
// the method is looked at; a known provider with a non-OAuth method is a bad request.
std::string require_mode(const std::string& provider, int method) {
  if (!catalog::known_provider(provider)) throw_not_found("Unknown provider: " + provider);
  auto mode = oauth_mode(provider, method);
  if (!mode) throw_bad_request("Method " + std::to_string(method) + " of " + provider + " is not an OAuth method");
  return *mode;
}

Aw authorize(App& app, Request& r) {
  const std::string& provider = r.param("providerID");
  int method = method_of(r.json());
  std::string mode = require_mode(provider, method);
  // Drops an approval left from an earlier attempt; otherwise the next "auto" callback would
  // succeed without a new visit to the page.
  approvals()[&app].erase(provider);
  // The address is the stand-in's own, as the client reached it.
  std::string host = r.header("host").value_or("127.0.0.1");
  std::string url = "http://" + host + "/__standin/oauth/" + provider + "?method=" + std::to_string(method);
  std::string instructions = mode == "auto" ? "Confirmation code: " + oauth_code(provider, method)
                                            : "Copy the code that the page shows.";
  co_return Response::json({{"url", url}, {"method", mode}, {"instructions", instructions}});
}

Aw callback(App& app, Request& r) {
  const std::string& provider = r.param("providerID");
  json body = r.json();
  int method = method_of(body);
  std::string mode = require_mode(provider, method);
  if (mode == "code") {
    // A missing or non-string code becomes empty, which can't match because expected codes start
    // with "LARK-".
    std::string code = body.contains("code") && body["code"].is_string() ? trim(body["code"].get<std::string>()) : "";
    if (code != oauth_code(provider, method))
      co_return Response::error(400, "ProviderAuthOauthCodeInvalid", "Invalid authorization code");
    store_credentials(app, provider);
    co_return Response::json(true);
  }
  asio::steady_timer timer(app.io);
  // The steady clock keeps the wait at its full length when the system time is changed.
  auto deadline = std::chrono::steady_clock::now() + kAutoWait;
  // The set is looked up again on each round because approve changes it from another request while
  // this coroutine is suspended.
  while (!approvals()[&app].count(provider)) {
    if (std::chrono::steady_clock::now() >= deadline)
      co_return Response::error(408, "ProviderAuthOauthTimeout", "The sign-in was not approved in time");
    timer.expires_after(std::chrono::milliseconds(100));
    // The tuple form returns a timer error instead of throwing, so an interrupted wait just checks
    // again.
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  // Takes the approval, so one approval ends one callback. If two callbacks wait for the same
  // provider, the other keeps waiting.
  approvals()[&app].erase(provider);
  store_credentials(app, provider);
  co_return Response::json(true);
}

Aw page(App&, Request& r) {
  const std::string& provider = r.param("providerID");
  int method = 0;
  // Text that isn't a number becomes 0, as does a missing parameter; require_mode then decides
  // whether method 0 is valid.
  if (auto m = r.q("method")) method = std::atoi(m->c_str());
  std::string mode = require_mode(provider, method);
  std::string code = html_escape(oauth_code(provider, method));
  std::string body = "<!doctype html><meta charset=\"utf-8\"><title>Stand-in sign-in</title><h1>Stand-in sign-in: " +
                     html_escape(provider) + "</h1>";
  // The approve link is relative to the page's own address: from ".../oauth/stubcloud",
  // "stubcloud/approve" leads to ".../oauth/stubcloud/approve".
  body += mode == "code" ? "<p>Your authorization code:</p><p><code id=\"code\">" + code + "</code></p>"
                         : "<p>Confirm that the application shows <code id=\"code\">" + code +
                               "</code>, then open <a href=\"" + html_escape(provider) + "/approve\">approve</a>.</p>";
  co_return Response::text(body, 200, "text/html; charset=utf-8");
}

Aw approve(App& app, Request& r) {
  const std::string& provider = r.param("providerID");
  if (!catalog::known_provider(provider)) throw_not_found("Unknown provider: " + provider);
  // Approval covers the provider, not one method, and opening the link twice before a callback
  // takes it counts once.
  approvals()[&app].insert(provider);
  co_return Response::text("Approved. You may close this page.");
}

// Only the name is read from the configured entry, with the id as fallback; costs, limits and
// capabilities are the same for every configured model.
json config_model(const std::string& provider, const std::string& id, const json& entry) {
  std::string name = entry.is_object() && entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : id;
  return {{"id", id},
          {"providerID", provider},
          {"name", name},
          {"family", id},
          {"status", "active"},
          {"cost", {{"input", 0}, {"output", 0}}},
          {"limit", {{"context", 128000}, {"output", 8192}}},
          {"capabilities", {{"temperature", true}, {"reasoning", false}, {"attachment", false}, {"toolcall", true}}},
          {"variants", json::object()}};
}

}  // namespace

// The pair must match exactly: ("quillmark", 1) gives "code", while ("quillmark", 0) gives none.
std::optional<std::string> oauth_mode(const std::string& provider, int method) {
  static const std::map<std::pair<std::string, int>, std::string> modes{
      {{"quillmark", 1}, "code"},
      {{"quillmark", 2}, "auto"},
      {{"stubcloud", 0}, "auto"},
      {{"lanternworks", 0}, "code"},
  };
  auto it = modes.find({provider, method});
  if (it == modes.end()) return std::nullopt;
  return it->second;
}

// Computed afresh from its arguments, so authorize, page and callback agree without storing
// anything. ("quillmark", 1) gives "LARK-QUIL-101".
std::string oauth_code(const std::string& provider, int method) {
  std::string code = "LARK-";
  for (char c : provider.substr(0, 4)) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code + "-" + std::to_string(100 + method);
}

// Built-in entries win over configured ones with the same id, and disabling wins over both. With a
// and b listed, b disabled and a, b and c configured, the result holds the listed a and the
// configured c.
json with_config_providers(json list, const json& config) {
  std::set<std::string> disabled;
  if (config.contains("disabled_providers") && config["disabled_providers"].is_array())
    for (auto& id : config["disabled_providers"])
      if (id.is_string()) disabled.insert(id.get<std::string>());
  json all = json::array();
  std::set<std::string> listed;
  for (auto& p : list["all"]) {
    std::string id = p.value("id", "");
    listed.insert(id);
    if (!disabled.count(id)) all.push_back(p);
  }
  if (config.contains("provider") && config["provider"].is_object()) {
    for (auto it = config["provider"].begin(); it != config["provider"].end(); ++it) {
      const std::string& id = it.key();
      const json& entry = it.value();
      if (listed.count(id) || disabled.count(id) || !entry.is_object()) continue;
      json provider{{"id", id},
                    {"name", entry.value("name", id)},
                    {"source", "config"},
                    {"env", entry.contains("env") && entry["env"].is_array() ? entry["env"] : json::array()},
                    {"options", json::object()},
                    {"models", json::object()}};
      if (entry.contains("models") && entry["models"].is_object())
        for (auto m = entry["models"].begin(); m != entry["models"].end(); ++m)
          provider["models"][m.key()] = config_model(id, m.key(), m.value());
      all.push_back(provider);
    }
  }
  list["all"] = all;
  // Disabled ids leave the connected list too. Configured providers are not added to it.
  if (list.contains("connected") && list["connected"].is_array()) {
    json connected = json::array();
    for (auto& id : list["connected"])
      if (id.is_string() && !disabled.count(id.get<std::string>())) connected.push_back(id);
    list["connected"] = connected;
  }
  return list;
}

// The handlers are coroutines that hold references to the app and the request, so both must
// outlive the returned awaitable, which for an "auto" callback can take minutes.
#define ROUTE(M, P, OP, FN) app.router.add(M, P, OP, [&app](Request& r) { return FN(app, r); })

void register_oauth_routes(App& app) {
  ROUTE("POST", "/provider/{providerID}/oauth/authorize", "provider.oauth.authorize", authorize);
  ROUTE("POST", "/provider/{providerID}/oauth/callback", "provider.oauth.callback", callback);
  ROUTE("GET", "/__standin/oauth/{providerID}", "standin.oauth.page", page);
  ROUTE("GET", "/__standin/oauth/{providerID}/approve", "standin.oauth.approve", approve);
}

}  // namespace lk
