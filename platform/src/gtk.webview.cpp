#include <sodium.h>

#include <filesystem>
#include <iostream>

#include "gtk.impl.hpp"
#include "platform/csp.hpp"
#include "platform/page_message.hpp"
#include "plugins/gtk.http_body.hpp"

namespace platform::scripts {
// The script injected first into each page; create_window puts the token and the window label into
// it.
extern const std::string_view core;
}

namespace platform {

namespace {

// The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw while an answer
// is being built.
std::string js_value(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string origin_of(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  auto path = url.find('/', scheme_end + 3);
  return std::string(url.substr(0, path));
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty, or the loop would never end.
std::string replace_all(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// --- the app:// scheme: the packed front end ---

void finish_with(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
                 std::string_view content_type, bool entry_page, const App& app) {
  // g_bytes_new copies the body, and the stream takes its own reference, so both the string and
  // this reference may go before WebKit has read the data.
  auto* bytes = g_bytes_new(body.data(), body.size());
  glib::Object<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, status, reason);
  // The MIME type decides how the main resource is shown; fetch() reads the header below.
  std::string mime(content_type.substr(0, content_type.find(';')));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(content_type).c_str());
  // Makes the browser hold to the declared type instead of guessing one from the content.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // answer_asset sets entry_page for any packed .html file, not just /index.html, so each such
  // document carries the policy.
  if (entry_page && app.context().assets) {
    std::string policy = content_security_policy(app.context().assets->script_hashes(), app.context().media_origins);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void answer_asset(WebKitURISchemeRequest* request, App& app) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  // Only our own origin: "app://localhost/...".
  if (!starts_with(uri, std::string(kAppOrigin) + "/") && uri != kAppOrigin) {
    finish_with(request, 403, "Forbidden", "forbidden", "text/plain; charset=utf-8", false, app);
    return;
  }
  // A page of another origin (a foreign frame) may not read the application's files.
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // Without an Origin header there is nothing to compare and the request goes on.
    const char* origin = soup_message_headers_get_one(headers, "Origin");
    if (origin && std::string_view(origin) != kAppOrigin && std::string_view(origin) != "null") {
      finish_with(request, 403, "Forbidden", "forbidden", "text/plain; charset=utf-8", false, app);
      return;
    }
  }
  // True means the request has been taken over there. It comes after the origin checks, so they
  // cover these bodies too, and before the table, whose entry-page fallback might answer in its
  // place.
  if (serve_http_body(request, app)) return;
  std::string path = webkit_uri_scheme_request_get_path(request);
  const AssetTable* table = app.context().assets;
  // An application without packed assets gets the same 404 as an unknown path.
  const PackedAsset* asset = table ? table->resolve(path) : nullptr;
  if (!asset) {
    finish_with(request, 404, "Not Found", "not found: " + path, "text/plain; charset=utf-8", false, app);
    return;
  }
  // Unpacked anew for each request; nothing is kept between them.
  auto body = AssetTable::decompress(*asset);
  if (!body) {
    finish_with(request, 500, "Internal Server Error", body.error(), "text/plain; charset=utf-8", false, app);
    return;
  }
  // The length test comes first because size() - 5 would wrap around on a shorter key and substr
  // would throw.
  bool entry = asset->key.size() >= 5 && asset->key.substr(asset->key.size() - 5) == ".html";
  // The type follows the key that was found: "/chat" answered with "/index.html" is sent as
  // text/html.
  finish_with(request, 200, "OK", std::move(*body), content_type_for(asset->key), entry, app);
}

// With LARKSPAN_TRACE_APP_SCHEME set, each app:// request is logged to stderr as it is asked for
// and answered, with the main loop's clock, so that a page waiting on its own code can be told
// apart from a handler that never answered. The path only: queries may carry tokens.
bool trace_app_scheme() {
  // Read once, at the first request; changing the variable later has no effect.
  static const bool enabled = g_getenv("LARKSPAN_TRACE_APP_SCHEME") != nullptr;
  return enabled;
}

// data is the App given when the scheme was registered, so the App must outlive the web context.
void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  App& app = *static_cast<App*>(data);
  if (!trace_app_scheme()) return answer_asset(request, app);
  const gint64 start = g_get_monotonic_time();
  std::string path = webkit_uri_scheme_request_get_path(request);
  // What follows the prefix is left out of the log.
  if (path.starts_with(kHttpBodyPath)) path = std::string(kHttpBodyPath) + "…";
  // The clock counts microseconds, so dividing by 1000 gives milliseconds.
  std::cerr << "app-scheme: asked " << path << " at " << start / 1000 << " ms\n";
  answer_asset(request, app);
  const gint64 end = g_get_monotonic_time();
  std::cerr << "app-scheme: answered " << path << " at " << end / 1000 << " ms (" << (end - start) << " us)\n";
}

// --- page -> native messages ---

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* window = static_cast<WindowImpl*>(data);
  App& app = *window->app;
  // Only the application's own top-level page may call in, and only with this launch's token.
  const char* current = webkit_web_view_get_uri(window->view);
  // Messages that fail a check up to the token comparison are dropped without an answer. This one
  // looks at the address the view shows now, so a page outside the application gets nothing.
  if (!current || !is_app_url(app, current)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  glib::Chars text(jsc_value_to_string(value));
  PageMessage message = read_page_message(text.get());
  // Without an id there is no call to settle, so not even an error could be sent back.
  if (!message.token || !message.id) return;
  const std::string& expected = app.ipc_token();
  // The sizes are compared first because sodium_memcmp reads expected.size() bytes from both
  // sides. It takes the same time wherever the bytes differ, so timing does not tell how much of a
  // guess was right.
  if (message.token->size() != expected.size() ||
      sodium_memcmp(message.token->data(), expected.data(), expected.size()) != 0)
    return;
  // From here on the call is the page's own, and it is answered whatever else is wrong with it.
  Invocation invocation(app, message.command.value_or(""), message.args ? std::move(*message.args) : Json::object(),
                        window->link, *message.id);
  // The Invocation is built before these tests because reject needs its link and id to reach the
  // page.
  if (!message.args) return invocation.reject(message.args.error());
  if (!message.command) return invocation.reject("invalid args: the message names no command");
  app.dispatch(std::move(invocation));
}

// --- navigation ---

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* window = static_cast<WindowImpl*>(data);
  App& app = *window->app;
  // FALSE leaves other decisions, such as those about responses, to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  std::string uri = webkit_uri_request_get_uri(request);
  // Only navigation inside the view is let through. A request for a new window is ignored below
  // even for an address of our own.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (is_app_url(app, uri) || uri == "about:blank"))
    return FALSE;  // the default: allow
  webkit_policy_decision_ignore(decision);
  // A link the user followed out of the application goes to the system's opener instead.
  if (webkit_navigation_action_is_user_gesture(action)) app.handle_external_link(uri);
  // TRUE tells WebKit that the decision has been made here.
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Commit is the moment the new document replaces the old one; the page may still be loading its
  // parts.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* window = static_cast<WindowImpl*>(data);
  // Must come before the event: new_page clears the queue, and would throw away scripts that a
  // listener had queued for the new page.
  window->new_page();
  window->app->fire_window_event_from_backend(WindowEvent{window->label, WindowEventKind::PageLoaded});
}

// --- window events ---

void fire(WindowImpl* window, WindowEventKind kind, bool focused = false) {
  // The focused flag carries meaning for Focused alone; other kinds leave it false.
  window->app->fire_window_event_from_backend(WindowEvent{window->label, kind, focused});
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* window = static_cast<WindowImpl*>(data);
  // GTK reports size and position in a single event. The old values are not compared, so both
  // events are fired each time.
  fire(window, WindowEventKind::Resized);
  fire(window, WindowEventKind::Moved);
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
  // Maximizing, restoring and other state changes are all reported as Resized.
  fire(static_cast<WindowImpl*>(data), WindowEventKind::Resized);
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  fire(static_cast<WindowImpl*>(data), WindowEventKind::Focused, true);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  fire(static_cast<WindowImpl*>(data), WindowEventKind::Focused, false);
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  fire(static_cast<WindowImpl*>(data), WindowEventKind::CloseRequested);
  // FALSE lets GTK go on to destroy the window, which then leads to on_destroy.
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<WindowImpl*>(data);
  App& app = *window->app;
  std::string label = window->label;
  // From here on, answers and channel messages still on their way to this page are dropped.
  if (window->page_alive) window->page_alive->store(false);
  // Fired while the window is still in the map, so a listener can still find it by its label.
  fire(window, WindowEventKind::Destroyed);
  auto& impl = *app.backend().impl;
  auto it = impl.windows.find(label);
  // release() takes the pointer out of the map entry first, since erasing an entry that still
  // owned it would delete the object at once.
  if (it != impl.windows.end()) {
    // Keep the object alive until GTK has finished this signal.
    WindowImpl* raw = it->second.release();
    impl.windows.erase(it);
    g_idle_add(
        [](gpointer p) -> gboolean {
          delete static_cast<WindowImpl*>(p);
          return G_SOURCE_REMOVE;
        },
        raw);
  }
  // Closing the last window ends the application with status 0.
  if (impl.windows.empty()) app.exit(0);
}

// The web view zooms the page on a touchpad pinch; a page that has its own zoom keeps that off.
gboolean block_pinch_zoom(GtkWidget*, GdkEvent* event, gpointer) {
  // TRUE stops the event before the view's own handling; events of other types pass on.
  return event->type == GDK_TOUCHPAD_PINCH ? TRUE : FALSE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* impl = static_cast<AppBackendImpl*>(data);
  // The session drives the view of the first window instead of opening one; if that window has
  // closed there is no view to give.
  WindowImpl* main = impl->find(impl->main_label);
  return main ? main->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<App*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->context().product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The handler holds a plain pointer to the backend state, which must outlive the session.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), app->backend().impl.get());
}

}  // namespace

bool is_app_url(const App& app, std::string_view uri) {
  std::string origin = origin_of(uri);
  if (origin == kAppOrigin) return true;
  return !app.context().dev_url.empty() && origin == origin_of(app.context().dev_url);
}

void WindowImpl::new_page() {
  // What was queued was meant for the page that has gone.
  queued_scripts.clear();
  // The old page's closures share the old flag. Setting it to false silences them, and the new
  // page gets a flag of its own.
  if (page_alive) page_alive->store(false);
  page_alive = std::make_shared<std::atomic<bool>>(true);
  auto alive = page_alive;
  // The closures below copy the owner, label and flag and do not capture this, because a command
  // may finish after the window has been deleted.
  App* owner = app;
  std::string window_label = label;
  auto link = std::make_shared<PageLink>();
  link->webview_label = label;
  // For id 7 and success the script reads "window.__PLATFORM_IPC__.settle(7,true,...)". It is
  // built on the calling thread; only the finished text goes to the main loop.
  link->settle = [owner, window_label, alive](std::uint64_t id, bool ok, const Json& value) {
    std::string script = "window.__PLATFORM_IPC__.settle(" + std::to_string(id) + "," + (ok ? "true" : "false") +
                         "," + js_value(value) + ")";
    owner->post_to_main([owner, window_label, alive, script = std::move(script)] {
      // Checked on the main thread, since the page may have gone while the answer waited in the
      // loop.
      if (!alive->load()) return;
      if (auto* w = owner->backend().impl->find(window_label)) w->queue_script(script);
    });
  };
  link->send = [owner, window_label, alive](std::uint64_t id, const Json& message) -> Result<void> {
    // Tells a sender early that it can stop. The page can still go after this test, so the posted
    // function checks again, and ok() means handed to the main loop, not received.
    if (!alive->load()) return fail("the page that opened this channel has gone");
    std::string script = "window.__PLATFORM_IPC__.channel(" + std::to_string(id) + "," + js_value(message) + ")";
    owner->post_to_main([owner, window_label, alive, script = std::move(script)] {
      if (!alive->load()) return;
      if (auto* w = owner->backend().impl->find(window_label)) w->queue_script(script);
    });
    return ok();
  };
  // Invocations already running keep the old link through their shared_ptr and so keep talking to
  // the silenced page.
  this->link = std::move(link);
}

// No callback is passed, so neither a result nor a script error comes back to the caller.
void WindowImpl::send_script(const std::string& script) const {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void WindowImpl::eval(const std::string& script) {
  // Sends the waiting scripts first, so this one cannot overtake them.
  flush_scripts();
  send_script(script);
}

void WindowImpl::queue_script(const std::string& script) {
  // A batch stays small enough to compile quickly; a large message goes in a batch of its own.
  constexpr std::size_t kBatchLimit = 256 * 1024;
  // With 200 KiB queued, a script of 100 KiB passes the 256 KiB limit, so the queue goes out and
  // the script starts a new batch. On an empty queue a script of any size is accepted whole.
  if (!queued_scripts.empty() && queued_scripts.size() + script.size() > kBatchLimit) flush_scripts();
  queued_scripts += "try{";
  queued_scripts += script;
  // The newline ends a trailing line comment that would otherwise swallow the closing brace. The
  // try catches what a script throws, but a syntax error would keep the whole batch from running.
  queued_scripts += "\n}catch(e){}\n";
  // One pending idle source is enough, as it takes whatever has been queued by the time it runs.
  if (flush_scheduled) return;
  flush_scheduled = true;
  // Idle sources of one priority run in the order they were added, so the flush comes after
  // every delivery already waiting for the loop, and takes them all in one evaluation.
  struct Target {
    App* app;
    std::string label;
  };
  // The target carries the label, not this: a window destroyed before the idle source runs is
  // simply not found.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* target = static_cast<Target*>(data);
        if (auto* window = target->app->backend().impl->find(target->label)) window->flush_scripts();
        return G_SOURCE_REMOVE;
      },
      new Target{app, label}, [](gpointer data) { delete static_cast<Target*>(data); });
}

void WindowImpl::flush_scripts() {
  // Cleared even when the flush came early, so the next script schedules a source of its own. The
  // older source may then find the queue empty, which is why that case returns quietly.
  flush_scheduled = false;
  if (queued_scripts.empty()) return;
  std::string batch = std::move(queued_scripts);
  // A moved-from string has no guaranteed content, so it is emptied explicitly.
  queued_scripts.clear();
  send_script(batch);
}

Result<void> prepare_web_context(App& app, AppBackendImpl& impl, const WindowOptions& options) {
  // All windows share one context, made for the first of them; the data_directory of later windows
  // has no effect.
  if (impl.web_context) return ok();
  std::string data_dir = options.data_directory.value_or(app.paths().data_dir + "/webview");
  // A given data directory "/d" puts the cache in "/d/cache"; otherwise both folders are named
  // webview under the application's own paths.
  std::string cache_dir = options.data_directory ? *options.data_directory + "/cache" : app.paths().cache_dir + "/webview";
  // A folder that cannot be created is not reported here; set-up goes on without it.
  std::error_code ignored;
  std::filesystem::create_directories(data_dir, ignored);
  std::filesystem::create_directories(cache_dir, ignored);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  impl.web_context.reset(webkit_web_context_new_with_website_data_manager(manager));
  g_object_unref(manager);
  WebKitWebContext* context = impl.web_context.get();
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve_asset, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
  if (impl.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }
  return ok();
}

Result<Window> AppBackend::create_window(const WindowOptions& options) {
  // The error returns all come before the first widget is made, so a failed call leaves no
  // half-built window behind.
  if (auto r = ensure_toolkit(); !r) return std::move(r).take_error();
  if (options.label.empty()) return fail("a window needs a label");
  if (impl->find(options.label)) return fail("a window with label " + options.label + " already exists");
  if (auto r = prepare_web_context(app, *impl, options); !r) return std::move(r).take_error();

  auto window = std::make_unique<WindowImpl>();
  window->app = &app;
  window->label = options.label;

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The token goes in before the label, so a label that contained the token's placeholder would
  // not be expanded.
  std::string core = replace_all(std::string(scripts::core), "__PLATFORM_IPC_TOKEN__", app.ipc_token());
  core = replace_all(std::move(core), "__PLATFORM_WINDOW_LABEL__", options.label);
  auto add_script = [content](const std::string& source) {
    // Top frame only, so a nested frame does not receive the token, and at document start, so the
    // bridge exists before the page's own scripts run.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  // Scripts run in the order they are added: the core first, because plugin scripts are wrapped in
  // a test for window.__PLATFORM__, and the window's own scripts last.
  add_script(core);
  for (const auto& plugin : app.plugins())
    if (!plugin.page_script.empty()) add_script("if (window.__PLATFORM__) {\n" + plugin.page_script + "\n}");
  for (const auto& script : options.init_scripts) add_script(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // The local inspector only on request; it never listens on a port (see AppBackend's constructor).
  const char* devtools = g_getenv("LARKSPAN_DEVTOOLS");
  // Needs exactly "1", whereas the console variable below counts as soon as it is set, even to
  // nothing.
  webkit_settings_set_enable_developer_extras(settings, devtools && std::string_view(devtools) == "1");
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, g_getenv("LARKSPAN_WEB_CONSOLE") != nullptr);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Hardware acceleration stays at its default: with the policy "never" the web process saves
  // about 45 MiB, but a snapshot of the application's own pages (what WebDriver's screenshot takes)
  // never completes in WebKitGTK 2.50. The cache model, the page cache and memory-pressure limits
  // were measured too and changed nothing (bench/memory has the figures).

  // The application's own page plays its notification sounds when a turn ends, which is never
  // right after a gesture of the person (who may be working in another window).
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // The context, content manager and automation flag can only be given at construction. The view
  // takes its own references, so the local ones are dropped afterwards.
  window->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl->web_context.get(),
                                              "user-content-manager", content, "settings", settings,
                                              "website-policies", policies,
                                              "is-controlled-by-automation", impl->automation ? TRUE : FALSE, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  // Connected before the handler is registered, so no message can arrive unheard. The part after
  // "::" must equal the registered name.
  g_signal_connect(content, "script-message-received::platform", G_CALLBACK(on_script_message), window.get());
  webkit_user_content_manager_register_script_message_handler(content, "platform");
  g_object_unref(content);  // the view holds it

  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window->window = toplevel;
  gtk_window_set_title(GTK_WINDOW(toplevel), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(toplevel), options.width, options.height);
  gtk_window_set_resizable(GTK_WINDOW(toplevel), options.resizable);
  gtk_window_set_decorated(GTK_WINDOW(toplevel), options.decorations);
  // GTK takes both minimums together, so a missing one is passed as 0.
  if (options.min_width || options.min_height) {
    GdkGeometry hints{};
    hints.min_width = options.min_width.value_or(0);
    hints.min_height = options.min_height.value_or(0);
    gtk_window_set_geometry_hints(GTK_WINDOW(toplevel), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  const auto& icon = app.context().default_icon_rgba;
  int side = app.context().default_icon_size;
  // Four bytes per pixel: a side of 32 needs 32 * 32 * 4 = 4096 bytes in rows of 128. Data of
  // another size is skipped and the window keeps the default icon.
  if (icon.size() == static_cast<std::size_t>(side * side * 4)) {
    GBytes* bytes = g_bytes_new(icon.data(), icon.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, side, side, side * 4);
    gtk_window_set_icon(GTK_WINDOW(toplevel), pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }
  if (options.maximized) gtk_window_maximize(GTK_WINDOW(toplevel));
  gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(window->view));

  // The handlers keep this plain pointer. It stays valid when the unique_ptr moves into the map,
  // and on_destroy deletes the object only after GTK has finished the signal.
  g_signal_connect(window->view, "decide-policy", G_CALLBACK(on_decide_policy), window.get());
  g_signal_connect(window->view, "load-changed", G_CALLBACK(on_load_changed), window.get());
  // WebKitGTK has no zoom keys of its own, so only the pinch gesture needs turning off. Dropped
  // files always reach the page as drag-and-drop events: there is no native drop handler here.
  if (!options.zoom_hotkeys) g_signal_connect(window->view, "event", G_CALLBACK(block_pinch_zoom), nullptr);
  g_signal_connect(toplevel, "configure-event", G_CALLBACK(on_configure), window.get());
  g_signal_connect(toplevel, "window-state-event", G_CALLBACK(on_state), window.get());
  g_signal_connect(toplevel, "focus-in-event", G_CALLBACK(on_focus_in), window.get());
  g_signal_connect(toplevel, "focus-out-event", G_CALLBACK(on_focus_out), window.get());
  g_signal_connect(toplevel, "delete-event", G_CALLBACK(on_delete), window.get());
  g_signal_connect(toplevel, "destroy", G_CALLBACK(on_destroy), window.get());

  // Gives the window a link and a live flag before anything loads; the first committed load
  // replaces them.
  window->new_page();
  std::string url = options.url;
  if (url.find("://") == std::string::npos) {
    std::string base = app.context().dev_url.empty() ? std::string(kAppOrigin) : app.context().dev_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    url = base + "/" + (url.empty() || url.front() != '/' ? url : url.substr(1));
  }
  webkit_web_view_load_uri(window->view, url.c_str());

  // Set by the first window and left alone by later ones.
  if (impl->main_label.empty()) impl->main_label = options.label;
  WindowImpl* raw = window.get();
  impl->windows.emplace(options.label, std::move(window));
  if (options.visible) {
    gtk_widget_show_all(toplevel);
    if (options.focused) gtk_window_present(GTK_WINDOW(toplevel));
  } else {
    // Marks the view as shown inside the hidden window, so that showing the toplevel later is
    // enough.
    gtk_widget_show(GTK_WIDGET(raw->view));
  }
  Window handle(app, options.label);
  // Runs after the window is in the map, because the handle holds only a label and plugins look
  // the window up through it.
  for (const auto& plugin : app.plugins())
    if (plugin.on_window_created) plugin.on_window_created(app, handle);
  return handle;
}

}  // namespace platform
