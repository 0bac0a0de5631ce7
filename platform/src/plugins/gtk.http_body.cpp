// The body route of the app:// scheme: the rest of a transfer's body as a streamed answer, read
// from the pipe the transfer thread fills. The pipe's end of file is a normal end unless the
// transfer marked the body as cut; then the stream fails, so the page's reader errors instead of
// taking a partial body for a whole one. Dropping the stream (an abort, a page that went away)
// closes the pipe, and the transfer thread cancels the transfer at its next write.

#include "gtk.http_body.hpp"

#include <gio/gio.h>
#include <gio/gunixinputstream.h>

#include <charconv>

#include "../gtk.glib.hpp"
#include "platform/plugins/http.hpp"

namespace platform {

namespace {

// --- a pipe reader whose end of file can be a failure ---

struct BodyStream {
  GFilterInputStream parent;
  std::shared_ptr<const std::atomic<bool>>* failed;  // owned; freed in finalize
  gsize slice;                                       // bytes per read at most; 0: no limit
};
struct BodyStreamClass {
  GFilterInputStreamClass parent_class;
};

void body_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(BodyStream, body_stream, G_TYPE_FILTER_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, body_stream_pollable_init))

BodyStream* as_body(gpointer stream) { return G_TYPE_CHECK_INSTANCE_CAST(stream, body_stream_get_type(), BodyStream); }

GInputStream* base_of(gpointer stream) { return g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream)); }

// End of file after a cut body becomes an error.
gssize checked(gpointer stream, gssize n, gsize count, GError** error) {
  if (n == 0 && count > 0 && (*as_body(stream)->failed)->load()) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "the transfer failed before the body ended");
    return -1;
  }
  return n;
}

gsize sliced(gpointer stream, gsize count) {
  gsize slice = as_body(stream)->slice;
  return slice > 0 && count > slice ? slice : count;
}

gssize body_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  count = sliced(stream, count);
  return checked(stream, g_input_stream_read(base_of(stream), buffer, count, cancellable, error), count, error);
}

gboolean body_stream_can_poll(GPollableInputStream*) { return TRUE; }

gboolean body_stream_is_readable(GPollableInputStream* stream) {
  return g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(base_of(stream)));
}

GSource* body_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  // The source must report this stream, not the pipe under it, to whoever waits on it.
  GSource* child = g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(base_of(stream)), nullptr);
  GSource* source = g_pollable_source_new_full(stream, child, cancellable);
  g_source_unref(child);
  return source;
}

gssize body_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  auto* base = G_POLLABLE_INPUT_STREAM(base_of(stream));
  count = sliced(stream, count);
  return checked(stream, g_pollable_input_stream_read_nonblocking(base, buffer, count, nullptr, error), count, error);
}

void body_stream_finalize(GObject* object) {
  delete as_body(object)->failed;
  G_OBJECT_CLASS(body_stream_parent_class)->finalize(object);
}

void body_stream_class_init(BodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = body_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = body_stream_read;
}

void body_stream_init(BodyStream* self) { self->failed = nullptr; }

void body_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = body_stream_can_poll;
  iface->is_readable = body_stream_is_readable;
  iface->create_source = body_stream_create_source;
  iface->read_nonblocking = body_stream_read_nonblocking;
}

glib::Object<GInputStream> body_stream_new(BodyPipe pipe) {
  glib::Object<GInputStream> base(g_unix_input_stream_new(pipe.fd, TRUE));
  auto* stream = static_cast<GInputStream*>(g_object_new(body_stream_get_type(), "base-stream", base.get(), nullptr));
  as_body(stream)->failed = new std::shared_ptr<const std::atomic<bool>>(std::move(pipe.failed));
  as_body(stream)->slice = pipe.slice;
  return glib::Object<GInputStream>(stream);
}

// --- the route ---

void finish(WebKitURISchemeRequest* request, int status, const char* reason, GInputStream* stream, gint64 length) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, status, reason);
  const char* type = status == 200 ? "application/octet-stream" : "text/plain; charset=utf-8";
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void not_found(WebKitURISchemeRequest* request) {
  static constexpr std::string_view text = "not found";
  glib::Object<GInputStream> stream(g_memory_input_stream_new_from_data(text.data(), text.size(), nullptr));
  finish(request, 404, "Not Found", stream.get(), static_cast<gint64>(text.size()));
}

}  // namespace

bool serve_http_body(WebKitURISchemeRequest* request, App& app) {
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path.substr(0, kHttpBodyPath.size()) != kHttpBodyPath) return false;
  path.remove_prefix(kHttpBodyPath.size());
  auto slash = path.find('/');
  std::uint64_t id = 0;
  HttpClient* client = app.try_state<HttpClient>();
  if (slash == std::string_view::npos || !client) return not_found(request), true;
  auto [end, error] = std::from_chars(path.data(), path.data() + slash, id);
  if (error != std::errc() || end != path.data() + slash) return not_found(request), true;
  auto pipe = client->open_body(id, path.substr(slash + 1));
  if (!pipe) return not_found(request), true;
  glib::Object<GInputStream> stream = body_stream_new(std::move(*pipe));
  finish(request, 200, "OK", stream.get(), -1);
  return true;
}

}  // namespace platform
