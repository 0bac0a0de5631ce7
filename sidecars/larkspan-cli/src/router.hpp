// Requests, responses and the route table, independent of the HTTP library.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lk {

struct Request {
  std::string method;
  std::string target;
  std::string path;                        // raw path, without the query
  std::vector<std::string> segments;       // decoded path segments
  std::multimap<std::string, std::string> query;  // decoded
  std::map<std::string, std::string> headers;     // lower-case names
  std::string body;
  std::map<std::string, std::string> params;      // path parameters
  std::string op;                          // operation name of the matched route
  std::string directory;                   // project directory of the request
  // True once the client closed its connection (set by the server; absent in tests that call a
  // handler directly). Long handlers look at it between slices of work.
  std::function<bool()> client_gone;

  std::optional<std::string> q(const std::string& name) const;
  std::optional<std::string> header(const std::string& lower_name) const;
  const std::string& param(const std::string& name) const;
  // The body as JSON; an empty body is the empty object. Throws HttpError 400.
  nlohmann::json json() const;
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Close the connection without answering (a test switch: a request cut short).
  bool hang_up = false;

  static Response json(const nlohmann::json& value, int status = 200);
  static Response error(int status, const std::string& name, const std::string& message);
  static Response text(std::string body, int status = 200, std::string content_type = "text/plain; charset=utf-8");
};

struct HttpError : std::runtime_error {
  int status;
  std::string name;
  HttpError(int status, std::string name, const std::string& message)
      : std::runtime_error(message), status(status), name(std::move(name)) {}
};

[[noreturn]] void throw_not_found(const std::string& what);
[[noreturn]] void throw_bad_request(const std::string& what);

using Handler = std::function<boost::asio::awaitable<Response>(Request&)>;

struct Route {
  std::string method;
  std::vector<std::string> pattern;  // "{name}" segments are parameters
  std::string op;
  Handler handler;
};

class Router {
 public:
  void add(std::string method, const std::string& path, std::string op, Handler handler);
  // Registers an operation that answers 501.
  void not_implemented(std::string method, const std::string& path, std::string op);
  // Finds the route; fills params. `path_known` tells whether the path exists with another method.
  const Route* match(const std::string& method, const std::vector<std::string>& segments,
                     std::map<std::string, std::string>& params, bool& path_known) const;
  const std::vector<Route>& routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

// Splits a request target into path segments and query parameters.
void parse_target(Request& req);

}  // namespace lk
