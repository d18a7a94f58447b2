#!/usr/bin/env python3
# A GTK 3 window with one line field for the desktop tests: the field takes
# the focus when the window is shown. It prints "focused entry" once the
# field has the focus, "geometry X Y WIDTH HEIGHT" (the field on the screen)
# and "text entry <text>" after every change of the field.

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    window = Gtk.Window(title="Orvane GTK target")
    window.set_default_size(420, 120)
    window.move(300, 200)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8)
    box.set_border_width(24)
    entry = Gtk.Entry()
    entry.get_accessible().set_name("entry")
    box.pack_start(entry, False, False, 0)
    window.add(box)
    window.connect("destroy", Gtk.main_quit)
    entry.connect("changed", lambda e: say("text entry " + e.get_text()))

    def focused(widget, _event):
        allocation = widget.get_allocation()
        _, x, y = widget.get_window().get_origin()
        say("geometry %d %d %d %d" % (x + allocation.x, y + allocation.y, allocation.width, allocation.height))
        say("focused entry")
        return False

    entry.connect("focus-in-event", focused)
    window.show_all()
    entry.grab_focus()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, Gtk.main_quit)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
