// GTK message dialogs and native file choosers, shown without a nested main loop: each answer
// arrives through the dialog's "response" signal and resumes the waiting task or invocation.

#include <boost/asio/async_result.hpp>

#include "../gtk.impl.hpp"
#include "platform/plugins/dialog.hpp"

namespace platform::scripts {
extern const std::string_view dialog;
}

namespace platform {

namespace {

// A type of its own, so that the app's state, which is looked up by type, can hold the function
// that answers message dialogs in place of the user.
struct Answerer {
  MessageDialogAnswerer fn;
};

GtkWindow* parent_window(App& app, const std::string& label) {
  auto& impl = *app.backend().impl;
  // An empty label means the main window. If no window is found the result is null, and the dialog
  // opens without a parent.
  WindowImpl* w = impl.find(label.empty() ? impl.main_label : label);
  return w ? GTK_WINDOW(w->window) : nullptr;
}

// Heap state for one dialog's "response" handler.
template <class Done>
struct Pending {
  // Receives the answer. The whole struct is created with new and deleted by the signal
  // connection's destroy notice, so it lives as long as the handler and must not be deleted by
  // hand.
  Done done;
  std::vector<std::string> labels;  // by response id for message dialogs
};

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case MessageKind::Error: return GTK_MESSAGE_ERROR;
    default: return GTK_MESSAGE_INFO;
  }
}

// Main thread: shows a message dialog; `done` gets the pressed button's label or none.
void open_message_dialog(App& app, const std::string& label, const MessageDialogOptions& options,
                         std::function<void(std::optional<std::string>)> done) {
  // Asked before the toolkit is touched, so dialogs can be answered without a display. In this
  // case, and in the next, done runs before this function returns.
  if (auto* answerer = app.try_state<Answerer>(); answerer && answerer->fn) return done(answerer->fn(options));
  if (!app.backend().ensure_toolkit()) return done(std::nullopt);
  // The message goes through "%s" because the parameter is a printf format; a percent sign in the
  // text would otherwise be taken as a directive.
  GtkWidget* dialog = gtk_message_dialog_new(parent_window(app, label), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(options.kind), GTK_BUTTONS_NONE, "%s", options.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  auto* pending = new Pending<std::function<void(std::optional<std::string>)>>{std::move(done), {}};
  if (options.buttons) {
    // The order here must match the response ids below: label 0 is the first button, label 1 the
    // second. The first is added last, which puts it at the end of the row.
    pending->labels = {options.buttons->first, options.buttons->second};
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.buttons->second.c_str(), 1);
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.buttons->first.c_str(), 0);
  } else {
    pending->labels = {"OK"};
    gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", 0);
  }
  // Response 0 is the first button, or the lone OK, so Enter picks it.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  g_signal_connect_data(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* p = static_cast<Pending<std::function<void(std::optional<std::string>)>>*>(data);
        std::optional<std::string> answer;
        // Closing the window gives a negative response id, which has no label and leaves the
        // answer empty.
        if (response >= 0 && static_cast<std::size_t>(response) < p->labels.size()) answer = p->labels[response];
        // The callback is taken out before the dialog is destroyed, because pending's life is tied
        // to the signal handler that goes with it. It runs last, when the dialog is gone, and the
        // cleared field keeps a second response from answering again.
        auto done = std::move(p->done);
        p->done = nullptr;
        gtk_widget_destroy(GTK_WIDGET(d));
        if (done) done(std::move(answer));
      }),
      pending, +[](gpointer data, GClosure*) { delete static_cast<Pending<std::function<void(std::optional<std::string>)>>*>(data); },
      GConnectFlags(0));
  // Returns at once; the answer comes later through the handler above.
  gtk_widget_show_all(dialog);
}

// Accepts each name in lower case or capitalised. Everything else, including a missing or
// malformed argument, counts as Info.
MessageKind kind_of(const Invocation& inv) {
  auto kind = inv.arg<std::optional<std::string>>("kind");
  if (kind && *kind && (**kind == "warning" || **kind == "Warning")) return MessageKind::Warning;
  if (kind && *kind && (**kind == "error" || **kind == "Error")) return MessageKind::Error;
  return MessageKind::Info;
}

std::string text_arg(const Invocation& inv, const char* key, std::string fallback) {
  auto value = inv.arg<std::optional<std::string>>(key);
  // The fallback covers a missing value as well as one of the wrong type; an empty string that was
  // given is kept.
  return value && *value ? **value : fallback;
}

// "message", "ask" and "confirm": one dialog, answered by label.
CommandFn message_command(bool two_buttons, const char* yes, const char* no, bool boolean_answer) {
  // Captures by value, which for yes and no copies only the pointers. They must outlive the
  // command, as the string literals in dialog_plugin do.
  return [=](Invocation inv) {
    MessageDialogOptions options;
    options.message = text_arg(inv, "message", "");
    options.title = text_arg(inv, "title", inv.app().context().product_name);
    options.kind = kind_of(inv);
    std::string yes_label = text_arg(inv, two_buttons ? "yesButtonLabel" : "okButtonLabel", yes);
    // For two buttons okButtonLabel wins over yesButtonLabel: with "Go" as yes and "Do" as ok, the
    // button reads "Do".
    if (auto ok = inv.arg<std::optional<std::string>>("okButtonLabel"); ok && *ok) yes_label = **ok;
    // The lookup goes from noButtonLabel to cancelButtonLabel to the built-in word, so a "confirm"
    // given only cancelButtonLabel "Stop" shows "Stop".
    std::string no_label = text_arg(inv, "noButtonLabel", text_arg(inv, "cancelButtonLabel", no));
    if (two_buttons) options.buttons = std::make_pair(yes_label, no_label);
    else yes_label = "OK";
    std::string label = inv.webview_label();
    // The invocation is captured by copy because the dialog outlives this call. The answer is a
    // label, so yes_label must be the very text shown on the button.
    open_message_dialog(inv.app(), label, options, [inv, yes_label, boolean_answer](std::optional<std::string> answer) {
      // A dialog closed without a button counts as false here and as null in the other form.
      if (boolean_answer) inv.resolve(Json(answer && *answer == yes_label));
      else inv.resolve(Json(answer ? Json(*answer) : Json(nullptr)));
    });
  };
}

void add_filters(GtkFileChooser* chooser, const Json& filters) {
  if (!filters.is_array()) return;
  for (const auto& f : filters) {
    // A filter without a list of extensions is left out, not treated as an error.
    if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.value("name", std::string("Files")).c_str());
    for (const auto& ext : f["extensions"])
      if (ext.is_string()) gtk_file_filter_add_pattern(filter, ("*." + ext.get<std::string>()).c_str());
    // The chooser takes over the filter's floating reference, so nothing is released here. An
    // extension "png" has become the pattern "*.png".
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// "open" and "save": the native file chooser.
CommandFn chooser_command(bool save) {
  return [save](Invocation inv) {
    App& app = inv.app();
    // Unlike a message dialog, which counts as unanswered, a chooser without a display is an error
    // to the page.
    if (!app.backend().ensure_toolkit()) return inv.reject("no display for a file dialog");
    Json options = inv.payload().value("options", Json::object());
    if (!options.is_object()) options = Json::object();
    bool directory = options.value("directory", false), multiple = options.value("multiple", false);
    std::string title = options.contains("title") && options["title"].is_string() ? options["title"].get<std::string>() : "";
    GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                       : (directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
    // The null labels leave the button texts to GTK. The reference returned here is ours and keeps
    // the chooser alive until the response handler drops it.
    GtkFileChooserNative* native = gtk_file_chooser_native_new(title.c_str(), parent_window(app, inv.webview_label()),
                                                               action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // GTK does not allow multiple selection in save mode, so the option is ignored there.
    gtk_file_chooser_set_select_multiple(chooser, !save && multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (options.contains("defaultPath") && options["defaultPath"].is_string()) {
      // When opening, an existing folder becomes the starting place and any other path is passed
      // on as the file to select. When saving, a value without a slash is a suggested file name.
      std::string path = options["defaultPath"].get<std::string>();
      if (save && path.find('/') == std::string::npos) gtk_file_chooser_set_current_name(chooser, path.c_str());
      else if (save || g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, path.c_str());
      else gtk_file_chooser_set_filename(chooser, path.c_str());
    }
    add_filters(chooser, options.value("filters", Json::array()));
    // inv is moved from here on; later code must reach it through pending->done.
    auto* pending = new Pending<Invocation>{std::move(inv), {}};
    // The handler is a plain function and cannot capture, so the first label is used to tell it
    // the shape of the answer.
    pending->labels = {multiple && !save ? "multiple" : "single"};
    g_signal_connect_data(
        native, "response",
        G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
          auto* p = static_cast<Pending<Invocation>*>(data);
          // Stays null when the user cancels or closes the chooser.
          Json answer = nullptr;
          if (response == GTK_RESPONSE_ACCEPT) {
            GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
            Json list = Json::array();
            for (GSList* f = files; f; f = f->next) {
              // The path is copied into the list before its string is freed; GTK hands both the
              // strings and the list to the caller.
              list.push_back(static_cast<const char*>(f->data));
              g_free(f->data);
            }
            g_slist_free(files);
            // Choosing /a and /b with "multiple" gives a list of both, while a single choice gives
            // just the string "/a", or null if no local path came back.
            answer = p->labels[0] == "multiple" ? list : (list.empty() ? Json(nullptr) : list[0]);
          }
          p->done.resolve(std::move(answer));
          // Drops the reference from the chooser's creation. It comes after the last use of p,
          // which is deleted along with the handler.
          g_object_unref(dialog);
        }),
        pending, +[](gpointer data, GClosure*) { delete static_cast<Pending<Invocation>*>(data); }, GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  };
}

}  // namespace

void set_message_dialog_answerer(App& app, MessageDialogAnswerer answerer) {
  // manage reports false when an answerer is already in place, and then the stored one is
  // replaced. The first use copies the function so that it is still there to move in that case.
  if (!app.manage(std::make_shared<Answerer>(Answerer{answerer}))) app.state<Answerer>().fn = std::move(answerer);
}

// Lets a coroutine wait for a message dialog. The dialog opens on the main thread and the answer
// travels back to the coroutine's own executor. app is held by reference and must outlive the
// dialog.
Task<std::optional<std::string>> show_message_dialog(App& app, MessageDialogOptions options) {
  // The initiation is a named local: GCC 12 mishandles non-trivial temporaries inside co_await.
  auto shared_options = std::make_shared<const MessageDialogOptions>(std::move(options));
  auto initiation = [&app, shared_options](auto handler) {
    // The handler can only be moved, while the std::function given to the dialog must be copyable;
    // sharing it through a pointer satisfies both.
    auto shared = std::make_shared<decltype(handler)>(std::move(handler));
    app.post_to_main([&app, shared_options, shared]() {
      // The empty label makes the main window the parent.
      open_message_dialog(app, "", *shared_options, [shared](std::optional<std::string> answer) {
        auto ex = boost::asio::get_associated_executor(*shared);
        // Posting to the handler's executor resumes the coroutine there and not inside the GTK
        // signal handler.
        boost::asio::post(ex, [shared, answer = std::move(answer)]() mutable { std::move(*shared)(std::move(answer)); });
      });
    });
  };
  co_return co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(std::optional<std::string>)>(
      std::move(initiation), boost::asio::use_awaitable);
}

Plugin dialog_plugin() {
  Plugin plugin;
  plugin.name = "dialog";
  plugin.page_script = std::string(scripts::dialog);
  // "message" is answered with the pressed label, "ask" and "confirm" with true or false; those
  // two differ only in their default labels.
  plugin.commands["message"] = message_command(false, "OK", "", false);
  plugin.commands["ask"] = message_command(true, "Yes", "No", true);
  plugin.commands["confirm"] = message_command(true, "OK", "Cancel", true);
  plugin.commands["open"] = chooser_command(false);
  plugin.commands["save"] = chooser_command(true);
  return plugin;
}

}  // namespace platform
