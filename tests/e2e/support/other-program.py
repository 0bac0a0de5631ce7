#!/usr/bin/python3
"""Another program on the test's X display, as a file manager or an image viewer would be: it puts
things on the clipboard and is the source of drags.

  other-program.py clipboard-image IMAGE     the image's pixels on the clipboard
  other-program.py clipboard-files PATH...   the files' addresses on the clipboard (a file manager's copy)
  other-program.py clipboard-text TEXT       plain text on the clipboard
  other-program.py drag PATH...              a small window at the screen's top right; its label drags the files

It prints "ready" once it owns the clipboard or its window is on screen, and runs until its
standard input closes or it is asked to end.
"""

import signal
import sys
from pathlib import Path

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402

TITLE = "larkspan-other-program"


def ready():
    print("ready", flush=True)


def uris(paths):
    return [Path(path).resolve().as_uri() for path in paths]


def own_files(paths):
    """Offers the files as a file manager's copy does: a URI list and the desktop's own form."""
    owner = Gtk.Invisible()
    owner.realize()
    clipboard = Gdk.SELECTION_CLIPBOARD
    uri_list = Gdk.Atom.intern("text/uri-list", False)
    copied = Gdk.Atom.intern("x-special/gnome-copied-files", False)
    owner.selection_add_target(clipboard, uri_list, 0)
    owner.selection_add_target(clipboard, copied, 1)
    addresses = uris(paths)

    def answer(_widget, data, info, _time):
        if info == 0:
            data.set_uris(addresses)
        else:
            data.set(copied, 8, ("copy\n" + "\n".join(addresses)).encode())

    owner.connect("selection-get", answer)
    if not Gtk.selection_owner_set(owner, clipboard, Gdk.CURRENT_TIME):
        sys.exit("could not own the clipboard")
    return owner


def drag_window(paths):
    window = Gtk.Window(title=TITLE)
    window.set_default_size(160, 100)
    screen = Gdk.Screen.get_default()
    window.move(screen.get_width() - 180, 20)
    source = Gtk.EventBox()
    source.add(Gtk.Label(label="files to drag"))
    window.add(source)
    source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    source.drag_source_add_uri_targets()
    addresses = uris(paths)
    source.connect("drag-data-get", lambda _w, _context, data, _info, _time: data.set_uris(addresses))

    def shown(*_):
        # The first frame is drawn once the map has been handled.
        GLib.timeout_add(100, lambda: ready() or False)
        return False

    window.connect("map-event", shown)
    window.show_all()
    return window


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    mode, arguments = sys.argv[1], sys.argv[2:]
    Gtk.init([])
    keep = None
    if mode == "clipboard-image":
        Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_image(GdkPixbuf.Pixbuf.new_from_file(arguments[0]))
        GLib.idle_add(lambda: ready() or False)
    elif mode == "clipboard-files":
        keep = own_files(arguments)
        GLib.idle_add(lambda: ready() or False)
    elif mode == "clipboard-text":
        Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(arguments[0], -1)
        GLib.idle_add(lambda: ready() or False)
    elif mode == "drag":
        keep = drag_window(arguments)
    else:
        sys.exit(f"unknown mode {mode}")

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN | GLib.IO_ERR, lambda *_: Gtk.main_quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()
    del keep


if __name__ == "__main__":
    main()
