/*
 * Carries out window operations as GTK and WebKitGTK calls on a window that is looked up by label
 * for every call. Actions go through with_window and queries through read_window; both fetch the
 * WindowImpl again and answer with a not-found error once the label no longer resolves, so no
 * pointer is held between calls. A successful action means the request was made, not that the
 * window manager has carried it out.
 */
#include "gtk.impl.hpp"

namespace platform {

namespace {

WindowImpl* find_window(App& app, const std::string& label) { return app.backend().impl->find(label); }

Error gone(const std::string& label) { return fail("window " + label + " not found"); }

// Whatever fn does, the result is ok() once the window is found; a lambda that returns early, as
// in start_dragging, still counts as success.
template <class F>
Result<void> with_window(App& app, const std::string& label, F fn) {
  WindowImpl* w = find_window(app, label);
  if (!w) return gone(label);
  fn(*w);
  return ok();
}

// T appears only in the return type, so it can't be deduced and callers spell it out, as in
// read_window<bool>.
template <class T, class F>
Result<T> read_window(App& app, const std::string& label, F fn) {
  WindowImpl* w = find_window(app, label);
  if (!w) return gone(label);
  return fn(*w);
}

GtkWindow* gtk(WindowImpl& w) { return GTK_WINDOW(w.window); }

// The GdkWindow exists only once the widget is realized. Before that the state has no bits set, so
// is_minimized and is_fullscreen answer false instead of failing.
GdkWindowState gdk_state(WindowImpl& w) {
  GdkWindow* gdk = gtk_widget_get_window(w.window);
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

}  // namespace

bool Window::exists() const { return find_window(*app_, label_) != nullptr; }

// Showing the toplevel alone would leave child widgets that were never shown invisible, hence
// show_all.
Result<void> Window::show() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_widget_show_all(w.window); });
}
Result<void> Window::hide() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_widget_hide(w.window); });
}
// Presenting does more than move the keyboard focus: GTK also shows a hidden window and restores a
// minimized one.
Result<void> Window::set_focus() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_window_present(gtk(w)); });
}
Result<void> Window::unminimize() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_window_deiconify(gtk(w)); });
}
Result<void> Window::minimize() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_window_iconify(gtk(w)); });
}
Result<void> Window::maximize() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_window_maximize(gtk(w)); });
}
Result<void> Window::unmaximize() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_window_unmaximize(gtk(w)); });
}
Result<void> Window::toggle_maximize() {
  return with_window(*app_, label_, [](WindowImpl& w) {
    // This reads the state GTK last heard of, which changes only after the window manager has
    // answered an earlier request.
    if (gtk_window_is_maximized(gtk(w))) gtk_window_unmaximize(gtk(w));
    else gtk_window_maximize(gtk(w));
  });
}
// Acts like the user pressing the close button: GTK sends the delete event later from the main
// loop and a handler may refuse it, so the window can still exist after this returns.
Result<void> Window::close() {
  return with_window(*app_, label_, [](WindowImpl& w) { gtk_window_close(gtk(w)); });
}
Result<void> Window::set_title(const std::string& title) {
  return with_window(*app_, label_, [&](WindowImpl& w) { gtk_window_set_title(gtk(w), title.c_str()); });
}
Result<void> Window::set_fullscreen(bool on) {
  return with_window(*app_, label_, [on](WindowImpl& w) {
    if (on) gtk_window_fullscreen(gtk(w));
    else gtk_window_unfullscreen(gtk(w));
  });
}
// GTK requires both width and height to be above zero.
Result<void> Window::set_size(Size size) {
  return with_window(*app_, label_, [size](WindowImpl& w) { gtk_window_resize(gtk(w), size.width, size.height); });
}
Result<void> Window::set_position(Position position) {
  return with_window(*app_, label_, [position](WindowImpl& w) { gtk_window_move(gtk(w), position.x, position.y); });
}
Result<void> Window::start_dragging() {
  return with_window(*app_, label_, [](WindowImpl& w) {
    GdkDisplay* display = gtk_widget_get_display(w.window);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // Without a seat or pointer there is nothing to drag with, so the call ends quietly and still
    // reports success.
    if (!pointer) return;
    gint x = 0, y = 0;
    // The position comes back in root window coordinates, which is what begin_move_drag expects;
    // button 1 is the primary mouse button.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(gtk(w), 1, x, y, gtk_get_current_event_time());
  });
}
Result<void> Window::set_zoom(double factor) {
  return with_window(*app_, label_, [factor](WindowImpl& w) { webkit_web_view_set_zoom_level(w.view, factor); });
}
// The setting belongs to the default GtkSettings, so it affects every window that uses them; the
// label just has to name an existing window. Exactly "dark" turns the preference on, other strings
// turn it off, and nullopt drops the override so that GTK's own default applies again.
Result<void> Window::set_theme(std::optional<std::string> theme) {
  return with_window(*app_, label_, [&](WindowImpl&) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    if (theme) g_object_set(settings, "gtk-application-prefer-dark-theme", *theme == "dark", nullptr);
    else gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  });
}
Result<void> Window::eval(const std::string& script) {
  return with_window(*app_, label_, [&](WindowImpl& w) { w.eval(script); });
}
Result<void> Window::reload() {
  return with_window(*app_, label_, [](WindowImpl& w) {
    w.flush_scripts();
    webkit_web_view_reload(w.view);
  });
}

Result<bool> Window::is_focused() const {
  return read_window<bool>(*app_, label_, [](WindowImpl& w) { return gtk_window_is_active(gtk(w)) == TRUE; });
}
// This is the widget's own visible flag: a minimized or fully covered window still counts as
// visible.
Result<bool> Window::is_visible() const {
  return read_window<bool>(*app_, label_, [](WindowImpl& w) { return gtk_widget_get_visible(w.window) == TRUE; });
}
Result<bool> Window::is_minimized() const {
  return read_window<bool>(*app_, label_, [](WindowImpl& w) { return (gdk_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0; });
}
Result<bool> Window::is_maximized() const {
  return read_window<bool>(*app_, label_, [](WindowImpl& w) { return gtk_window_is_maximized(gtk(w)) == TRUE; });
}
Result<bool> Window::is_fullscreen() const {
  return read_window<bool>(*app_, label_, [](WindowImpl& w) { return (gdk_state(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0; });
}
Result<std::string> Window::title() const {
  return read_window<std::string>(*app_, label_, [](WindowImpl& w) {
    const char* t = gtk_window_get_title(gtk(w));
    // GTK returns null while no title is set, and building a std::string from null is undefined.
    return std::string(t ? t : "");
  });
}
Result<Size> Window::inner_size() const {
  return read_window<Size>(*app_, label_, [](WindowImpl& w) {
    // Measures the web view, not the toplevel, so other widgets in the window are left out. The
    // numbers come from GTK's last layout pass.
    return Size{gtk_widget_get_allocated_width(GTK_WIDGET(w.view)), gtk_widget_get_allocated_height(GTK_WIDGET(w.view))};
  });
}
Result<Size> Window::outer_size() const {
  return read_window<Size>(*app_, label_, [](WindowImpl& w) {
    Size s;
    gtk_window_get_size(gtk(w), &s.width, &s.height);
    return s;
  });
}
Result<Position> Window::outer_position() const {
  return read_window<Position>(*app_, label_, [](WindowImpl& w) {
    Position p;
    gtk_window_get_position(gtk(w), &p.x, &p.y);
    return p;
  });
}
// GTK 3 reports whole factors, so this gives 1.0 or 2.0 but not 1.5.
Result<double> Window::scale_factor() const {
  return read_window<double>(*app_, label_, [](WindowImpl& w) { return static_cast<double>(gtk_widget_get_scale_factor(w.window)); });
}
Result<std::string> Window::theme() const {
  return read_window<std::string>(*app_, label_, [](WindowImpl&) {
    // Starting from FALSE makes the answer "light" when there are no default settings to ask.
    gboolean dark = FALSE;
    if (GtkSettings* settings = gtk_settings_get_default())
      g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return std::string(dark ? "dark" : "light");
  });
}
Result<std::string> Window::url() const {
  return read_window<std::string>(*app_, label_, [](WindowImpl& w) {
    const char* uri = webkit_web_view_get_uri(w.view);
    return std::string(uri ? uri : "");
  });
}

}  // namespace platform
