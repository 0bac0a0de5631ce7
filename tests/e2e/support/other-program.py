#!/usr/bin/python3
"""Another program on the test's X display, as an image viewer, an editor or a file manager would
be: it puts things on the clipboard, or is where a drag starts.

  other-program.py clipboard-image IMAGE     the image's pixels on the clipboard
  other-program.py clipboard-text TEXT       plain text on the clipboard
  other-program.py clipboard-files FORMATS PATH...
                                             files copied as a file manager copies them, offered
                                             in FORMATS (comma-separated): "uri-list"
                                             (text/uri-list), "gnome" (x-special/gnome-copied-files)
                                             and "text" (the paths as plain text)
  other-program.py drag-files PATH...        a small window whose label drags the files away as
                                             text/uri-list, as a file manager's icons do

It prints "ready" once it owns the clipboard ("ready X Y" for a drag: the screen point to press
on), and runs until its standard input closes or it is asked to end.
"""

import pathlib
import signal
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GdkX11, GLib, Gtk  # noqa: E402


def ready():
    print("ready", flush=True)


def file_uris(paths):
    return [pathlib.Path(path).resolve().as_uri() for path in paths]


# Kept alive for as long as the program runs: GTK answers requests through them.
keep = []


def own_copied_files(formats, paths):
    """Owns the clipboard with the files in each asked format, as GtkClipboard cannot offer
    arbitrary targets from Python."""
    uris = file_uris(paths)
    owner = Gtk.Invisible()
    keep.append(owner)
    clipboard = Gdk.SELECTION_CLIPBOARD
    answers = {}
    targets = []
    if "uri-list" in formats:
        targets.append(Gtk.TargetEntry.new("text/uri-list", 0, len(answers)))
        answers[len(answers)] = lambda data: data.set_uris(uris)
    if "gnome" in formats:
        gnome = Gdk.Atom.intern("x-special/gnome-copied-files", False)
        targets.append(Gtk.TargetEntry.new("x-special/gnome-copied-files", 0, len(answers)))
        answers[len(answers)] = lambda data: data.set(gnome, 8, ("copy\n" + "\n".join(uris)).encode())
    if "text" in formats:
        for name in ("UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"):
            targets.append(Gtk.TargetEntry.new(name, 0, len(answers)))
        answers[len(answers)] = lambda data: data.set_text("\n".join(str(pathlib.Path(p).resolve()) for p in paths), -1)
    owner.connect("selection-get", lambda _widget, data, info, _time: answers[info](data))
    Gtk.selection_add_targets(owner, clipboard, targets)
    time = GdkX11.x11_get_server_time(owner.get_window())
    if not Gtk.selection_owner_set(owner, clipboard, time):
        sys.exit("could not own the clipboard")


def drag_source(paths):
    """A window at the screen's top left whose label drags the files away."""
    uris = file_uris(paths)
    window = Gtk.Window(title="other-program")
    window.set_default_size(160, 90)
    window.move(0, 0)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
    box.connect("drag-data-get", lambda _widget, _context, data, _info, _time: data.set_uris(uris))
    window.add(box)
    keep.append(window)

    def mapped(*_):
        _, x, y = box.get_window().get_origin()
        allocation = box.get_allocation()
        print(f"ready {x + allocation.width // 2} {y + allocation.height // 2}", flush=True)
        return False

    window.connect("map-event", lambda *_: GLib.timeout_add(200, mapped) and False)
    window.show_all()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    mode, arguments = sys.argv[1], sys.argv[2:]
    Gtk.init([])
    if mode == "clipboard-image":
        Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_image(GdkPixbuf.Pixbuf.new_from_file(arguments[0]))
        GLib.idle_add(lambda: ready() or False)
    elif mode == "clipboard-text":
        Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(arguments[0], -1)
        GLib.idle_add(lambda: ready() or False)
    elif mode == "clipboard-files":
        own_copied_files(arguments[0].split(","), arguments[1:])
        GLib.idle_add(lambda: ready() or False)
    elif mode == "drag-files":
        drag_source(arguments)
    else:
        sys.exit(f"unknown mode {mode}")

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN | GLib.IO_ERR, lambda *_: Gtk.main_quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
