#!/usr/bin/python3
"""Another program on the test's X display, as an image viewer or an editor would be: it puts
things on the clipboard.

  other-program.py clipboard-image IMAGE     the image's pixels on the clipboard
  other-program.py clipboard-text TEXT       plain text on the clipboard

It prints "ready" once it owns the clipboard, and runs until its standard input closes or it is
asked to end.
"""

import signal
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402


def ready():
    print("ready", flush=True)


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
    else:
        sys.exit(f"unknown mode {mode}")

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN | GLib.IO_ERR, lambda *_: Gtk.main_quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
