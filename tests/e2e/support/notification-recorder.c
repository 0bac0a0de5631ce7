/* A desktop notification service for tests: owns org.freedesktop.Notifications on the session
 * bus, announces the capabilities given on its command line, and appends one JSON line per Notify
 * call ({"app","summary","body"}) to the file given first. Prints "ready" once it owns the name.
 *
 *   notification-recorder OUT.jsonl [capability ...]
 */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

/* GDBus checks incoming calls against this description before on_call runs, so the argument types
   here must match the format string used there for Notify. */
static const gchar introspection[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "</interface></node>";

static const gchar *out_path;
/* Points into argv, like out_path, so neither is freed. */
static gchar **capabilities;
static guint32 next_id = 1;

static gchar *json_text(const gchar *text) {
  GString *out = g_string_new("\"");
  for (const gchar *p = text; *p; p++) {
    switch (*p) {
      case '"': g_string_append(out, "\\\""); break;
      case '\\': g_string_append(out, "\\\\"); break;
      case '\n': g_string_append(out, "\\n"); break;
      default:
        /* gchar may be signed, and without the cast UTF-8 bytes from 0x80 up would count as
           negative and be escaped as control characters. */
        if ((guchar)*p < 0x20) g_string_append_printf(out, "\\u%04x", *p);
        else g_string_append_c(out, *p);
    }
  }
  g_string_append_c(out, '"');
  return g_string_free(out, FALSE);
}

static void on_call(GDBusConnection *connection, const gchar *sender, const gchar *path, const gchar *interface,
                    const gchar *method, GVariant *parameters, GDBusMethodInvocation *invocation, gpointer data) {
  (void)connection, (void)sender, (void)path, (void)interface, (void)data;
  if (g_strcmp0(method, "Notify") == 0) {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    /* The "&" strings are borrowed from parameters and must not be freed. Actions, hints and
       timeout are skipped by passing NULL. */
    g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, NULL, NULL, NULL);
    gchar *a = json_text(app), *s = json_text(summary), *b = json_text(body);
    /* The file is opened and closed for every call, before the reply goes out, so a caller that
       has its reply can already read the line. */
    FILE *file = fopen(out_path, "a");
    if (file) {
      fprintf(file, "{\"app\":%s,\"summary\":%s,\"body\":%s}\n", a, s, b);
      fclose(file);
    }
    g_free(a), g_free(s), g_free(b);
    /* Ids start at 1 and a new one is given even when the call asks to replace an earlier
       notification. */
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", next_id++));
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(^as)", capabilities));
  } else if (g_strcmp0(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "recorder", "larkspan-tests", "1", "1.2"));
  } else {
    /* CloseNotification ends up here: nothing is on display, so an empty reply is enough. */
    g_dbus_method_invocation_return_value(invocation, NULL);
  }
}

/* The interface declares no properties, so the get and set handlers stay NULL. */
static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};

/* GDBus calls this before it requests the name, so the object is in place by the time clients can
   see the service. */
static void on_bus(GDBusConnection *connection, const gchar *name, gpointer data) {
  (void)name;
  GDBusNodeInfo *info = data;
  g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, NULL,
                                    NULL, NULL);
}

static void on_name(GDBusConnection *connection, const gchar *name, gpointer data) {
  (void)connection, (void)name, (void)data;
  printf("ready\n");
  /* Output to a pipe is buffered, and the main loop does not end by itself; without the flush a
     waiting test would not see "ready". */
  fflush(stdout);
}

/* Also runs when the session bus cannot be reached or the name already has an owner, so a test
   gets an exit code and does not wait for "ready" in vain. */
static void on_lost(GDBusConnection *connection, const gchar *name, gpointer data) {
  (void)connection, (void)data;
  fprintf(stderr, "could not own %s\n", name);
  exit(1);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: notification-recorder OUT.jsonl [capability ...]\n");
    return 2;
  }
  out_path = argv[1];
  /* argv ends with a NULL, so this is already the terminated list that "^as" needs; with no
     capabilities given it is simply empty. */
  capabilities = argv + 2;
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(introspection, NULL);
  GMainLoop *loop = g_main_loop_new(NULL, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_lost, info, NULL);
  g_main_loop_run(loop);
  return 1;
}
