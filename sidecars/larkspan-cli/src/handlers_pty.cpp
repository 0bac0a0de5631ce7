// Terminal operations over HTTP (the socket itself is in ws_pty.cpp).
#include "app.hpp"
#include "pty.hpp"

namespace lk {

namespace asio = boost::asio;
using nlohmann::json;
using Aw = asio::awaitable<Response>;

// Creates, changes and removes terminals by passing each request on to app.ptys, which holds them;
// register_pty_routes binds the handlers to their paths. For create and update, a body that is not
// an object counts as an empty one.
static Aw pty_create(App& app, Request& r) {
  auto body = r.json();
  if (!body.is_object()) body = json::object();
  co_return Response::json(app.ptys->create(r.directory, body));
}

static Aw pty_update(App& app, Request& r) {
  auto body = r.json();
  if (!body.is_object()) body = json::object();
  co_return Response::json(app.ptys->update(r.param("ptyID"), body));
}

static Aw pty_remove(App& app, Request& r) {
  if (!app.ptys->remove(r.param("ptyID"))) throw_not_found("Terminal not found: " + r.param("ptyID"));
  co_return Response::json(true);
}

static Aw pty_connect_plain(App& app, Request& r) {
  if (!app.ptys->get(r.param("ptyID"))) throw_not_found("Terminal not found: " + r.param("ptyID"));
  // Reached by a plain GET on the socket path. The terminal is looked up first, so an unknown id
  // gives "not found" and a known one gives 426.
  co_return Response::error(426, "UpgradeRequired", "Open this path as a WebSocket");
}

#define ROUTE(M, P, OP, FN) app.router.add(M, P, OP, [&app](Request& r) { return FN(app, r); })

void register_pty_routes(App& app) {
  ROUTE("POST", "/pty", "pty.create", pty_create);
  ROUTE("PUT", "/pty/{ptyID}", "pty.update", pty_update);
  ROUTE("DELETE", "/pty/{ptyID}", "pty.remove", pty_remove);
  ROUTE("GET", "/pty/{ptyID}/connect", "pty.connect", pty_connect_plain);
}

}  // namespace lk
