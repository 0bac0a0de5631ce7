#pragma once
// Native dialogs: the "dialog" plug-in (open, save, message, ask, confirm) and the shell's own
// message dialog with two custom buttons. Dialogs are modal to the caller's window and awaited
// without blocking the event loop; the awaiting functions are safe from any worker.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/plugin.hpp"
#include "platform/runtime.hpp"

namespace platform {

class App;

enum class MessageKind { Info, Warning, Error };

struct MessageDialogOptions {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  // Two custom labels (first: the affirmative one, e.g. "Retry"; second, e.g. "Start Local");
  // none: a single "OK".
  std::optional<std::pair<std::string, std::string>> buttons;
};

// Shows the dialog on the main window and answers the label of the pressed button, or none when
// it was dismissed.
Task<std::optional<std::string>> show_message_dialog(App& app, MessageDialogOptions options);

// Test seam: when set, message dialogs are answered by this function instead of a display.
using MessageDialogAnswerer = std::function<std::optional<std::string>(const MessageDialogOptions&)>;
void set_message_dialog_answerer(App& app, MessageDialogAnswerer answerer);

Plugin dialog_plugin();

}  // namespace platform
