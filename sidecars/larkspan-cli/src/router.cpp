/*
 * Turns a raw request target into decoded segments and query values, and picks the route whose
 * pattern fits them best. parse_target fills the Request, then Router::match compares its segments
 * with the patterns that add split by the same rule, so doubled and trailing slashes make no
 * difference. Handlers read the result through the Request accessors and build answers with the
 * Response helpers.
 */
#include "router.hpp"

#include "util.hpp"

namespace lk {

std::optional<std::string> Request::q(const std::string& name) const {
  auto it = query.find(name);
  if (it == query.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Request::header(const std::string& lower_name) const {
  // Names are compared exactly, so "Content-Type" finds nothing where "content-type" does.
  auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

const std::string& Request::param(const std::string& name) const {
  // Static, so that the reference returned for an unknown name stays valid.
  static const std::string empty;
  auto it = params.find(name);
  return it == params.end() ? empty : it->second;
}

nlohmann::json Request::json() const {
  if (trim(body).empty()) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) throw HttpError(400, "BadRequest", "The request body is not valid JSON");
  return parsed;
}

Response Response::json(const nlohmann::json& value, int status) {
  Response r;
  r.status = status;
  // Invalid UTF-8 in a string is replaced; the default handler would throw while the answer is
  // being built.
  r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Response Response::error(int status, const std::string& name, const std::string& message) {
  return json({{"name", name}, {"data", {{"message", message}}}, {"error", message}}, status);
}

Response Response::text(std::string body, int status, std::string content_type) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.content_type = std::move(content_type);
  return r;
}

void throw_not_found(const std::string& what) { throw HttpError(404, "NotFoundError", what); }
void throw_bad_request(const std::string& what) { throw HttpError(400, "BadRequest", what); }

static std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> out;
  for (auto& s : split(path, '/'))
    if (!s.empty()) out.push_back(s);
  return out;
}

void Router::add(std::string method, const std::string& path, std::string op, Handler handler) {
  routes_.push_back(Route{std::move(method), split_path(path), std::move(op), std::move(handler)});
}

void Router::not_implemented(std::string method, const std::string& path, std::string op) {
  // Copied before op is moved from. The coroutine starts only when awaited and reads name from the
  // stored handler, so the route must still exist then.
  std::string name = op;
  add(std::move(method), path, std::move(op), [name](Request&) -> boost::asio::awaitable<Response> {
    co_return Response::error(501, "NotImplemented",
                              "The operation " + name + " is not implemented by the larkspan-cli stand-in");
  });
}

const Route* Router::match(const std::string& method, const std::vector<std::string>& segments,
                           std::map<std::string, std::string>& params, bool& path_known) const {
  path_known = false;
  // Points into routes_, so a route added later can leave a returned pointer dangling.
  const Route* best = nullptr;
  int best_literals = -1;
  std::map<std::string, std::string> best_params;
  for (const auto& r : routes_) {
    if (r.pattern.size() != segments.size()) continue;
    std::map<std::string, std::string> p;
    int literals = 0;
    bool ok = true;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto& pat = r.pattern[i];
      if (pat.size() > 2 && pat.front() == '{' && pat.back() == '}') {
        p[pat.substr(1, pat.size() - 2)] = segments[i];
      } else if (pat == segments[i]) {
        ++literals;
      } else {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    // Set before the method is compared, so the caller can tell a wrong method from an unknown
    // path.
    path_known = true;
    if (r.method != method) continue;
    // For /session/status, a pattern "session/status" scores 2 and beats "session/{id}" with 1. On
    // a tie the route added first stays.
    if (literals > best_literals) {
      best = &r;
      best_literals = literals;
      best_params = std::move(p);
    }
  }
  if (best) params = std::move(best_params);
  return best;
}

void parse_target(Request& req) {
  std::string target = req.target;
  std::string query;
  if (auto pos = target.find('?'); pos != std::string::npos) {
    query = target.substr(pos + 1);
    target.resize(pos);
  }
  if (auto pos = query.find('#'); pos != std::string::npos) query.resize(pos);
  req.path = target;
  req.segments.clear();
  // Split first and decoded after, so "/a%2Fb/c" gives the two segments "a/b" and "c".
  for (auto& s : split(target, '/'))
    if (!s.empty()) req.segments.push_back(percent_decode(s));
  req.query.clear();
  if (!query.empty()) {
    for (auto& pair : split(query, '&')) {
      if (pair.empty()) continue;
      auto eq = pair.find('=');
      std::string k = percent_decode(pair.substr(0, eq));
      // "a=1&b&c=x=y" gives a = "1", b = "" and c = "x=y": only the first equals sign separates.
      std::string v = eq == std::string::npos ? "" : percent_decode(pair.substr(eq + 1));
      req.query.emplace(std::move(k), std::move(v));
    }
  }
}

}  // namespace lk
