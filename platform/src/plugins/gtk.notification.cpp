// Notifications through org.freedesktop.Notifications on the session bus, called asynchronously
// from the main thread; the bus is looked up once. Bodies are plain text.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../gtk.impl.hpp"
#include "platform/plugins/desktop.hpp"
#include "platform/plugins/notification_text.hpp"

namespace platform::scripts {
// Showing a notification takes three chained asynchronous calls on the session bus:
// send_notification obtains the connection, its callback asks for GetCapabilities, and notify_with
// then issues Notify. A heap-allocated Pending carries the texts along the chain, passed as a raw
// pointer that the next callback takes back into a unique_ptr. The page's command is answered
// before the chain ends, so a failure shows only on stderr. The other commands answer with fixed
// values.
extern const std::string_view notification;
}

namespace platform {

namespace {

// One notification on its way: the service's capabilities are asked first, so that a body is
// escaped where the service reads it as markup.
struct Pending {
  // The application's product name, sent as the first argument of Notify.
  std::string name;
  std::string title;
  std::string body;
};

// Needs `pending` only until the arguments are packed: g_variant_new copies the strings, so both
// it and the local body may go when this returns, before the service answers.
void notify_with(GDBusConnection* bus, std::unique_ptr<Pending> pending, const std::vector<std::string>& capabilities) {
  std::string body = notification_body(pending->body, capabilities);
  // The 0 replaces no earlier notification, the empty string names no icon, the two null pointers
  // make an empty action list and an empty hint map, and -1 leaves the display time to the
  // service. The call gives up after 5000 ms.
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susssasa{sv}i)", pending->name.c_str(), 0u, "", pending->title.c_str(),
                                       body.c_str(), nullptr, nullptr, -1),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                         +[](GObject* source, GAsyncResult* res, gpointer) {
                           GError* raw_error = nullptr;
                           GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &raw_error);
                           glib::ErrorPtr call_error(raw_error);
                           // A null reply comes with the error set, so the other branch may read
                           // its message.
                           if (reply) g_variant_unref(reply);
                           else std::cerr << "notification not shown: " << call_error->message << std::endl;
                         },
                         nullptr);
}

void send_notification(App& app, const std::string& title, const std::string& body) {
  // Checked first because GLib, finding no address here, would try other ways to reach a bus, such
  // as launching one.
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
    std::cerr << "notification not shown: no desktop notification service (no session bus)" << std::endl;
    return;
  }
  // Copies the texts, since the caller's references need not last until the callbacks run.
  auto pending = std::make_unique<Pending>(Pending{app.context().product_name, title, body});
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        // Owning the data again from here on means the early return below frees it too.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* raw = nullptr;
        glib::Object<GDBusConnection> bus(g_bus_get_finish(result, &raw));
        glib::ErrorPtr error(raw);
        if (!bus) {
          std::cerr << "notification not shown: " << (error ? error->message : "no session bus") << std::endl;
          return;
        }
        // This callback drops its own reference on return; the call started here keeps the
        // connection alive until it completes.
        GDBusConnection* connection = bus.get();
        g_dbus_connection_call(
            connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            +[](GObject* source, GAsyncResult* res, gpointer data) {
              std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
              GError* raw_error = nullptr;
              GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &raw_error);
              glib::ErrorPtr call_error(raw_error);
              std::vector<std::string> capabilities;
              if (reply) {
                GVariantIter* iter = nullptr;
                const gchar* capability = nullptr;
                // Allocates the iterator, hence the free below. "&s" yields pointers into the
                // reply, so each name is copied before the reply is released.
                g_variant_get(reply, "(as)", &iter);
                while (g_variant_iter_loop(iter, "&s", &capability)) capabilities.emplace_back(capability);
                g_variant_iter_free(iter);
                g_variant_unref(reply);
              } else {
                // Without an answer the body may still be read as markup: escape to be safe.
                capabilities.emplace_back("body-markup");
              }
              notify_with(G_DBUS_CONNECTION(source), std::move(pending), capabilities);
            },
            pending.release());
      },
      pending.release());
}

}  // namespace

Plugin notification_plugin() {
  Plugin plugin;
  plugin.name = "notification";
  plugin.page_script = std::string(scripts::notification);
  // Builds a command that ignores its arguments and answers with its own copy of one value.
  auto answer = [](Json value) { return immediate([value](const Invocation&) -> Result<Json> { return value; }); };
  // The desktop asks nobody for permission to show notifications.
  plugin.commands["is_permission_granted"] = answer(true);
  plugin.commands["request_permission"] = answer("granted");
  plugin.commands["permission_state"] = answer("granted");
  plugin.commands["check_permissions"] = answer("granted");
  // Nothing sent is tracked here, so the lists are always empty.
  for (const char* none : {"get_active", "get_pending", "list_channels"}) plugin.commands[none] = answer(Json::array());
  // Accepted without effect and answered with null, so that a page calling them gets no error.
  for (const char* noop : {"batch", "cancel", "create_channel", "delete_channel", "register_action_types",
                           "register_listener", "remove_active"})
    plugin.commands[noop] = answer(nullptr);
  auto notify = immediate([](const Invocation& inv) -> Result<Json> {
    // {"options": {"title", "body"}} or the fields at the top level.
    Json options = inv.payload().contains("options") && inv.payload()["options"].is_object() ? inv.payload()["options"]
                                                                                               : inv.payload();
    // A missing or non-text field becomes an empty string, so a notification with only a title is
    // still sent.
    auto text = [&](const char* key) {
      return options.contains(key) && options[key].is_string() ? options[key].get<std::string>() : std::string();
    };
    // Null means the request was taken, not that the notification appeared.
    send_notification(inv.app(), text("title"), text("body"));
    return Json(nullptr);
  });
  plugin.commands["notify"] = notify;
  plugin.commands["show"] = notify;
  return plugin;
}

}  // namespace platform
