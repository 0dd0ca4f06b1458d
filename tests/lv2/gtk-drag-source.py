#!/usr/bin/python3
"""A GTK3 drag source as a file manager is one: a 120-pixel window at X, Y (the screen's top
left by default) whose drag offers one file as text/uri-list. Prints "ready" once shown, then
how the drag ended: "ended" (the target took it) or "failed <reason>" (GTK's own word:
no-target, ...).
Usage: gtk-drag-source.py FILE_URI [X Y]"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

uri = sys.argv[1]
window = Gtk.Window(title="Tollbell test drag source")
window.set_default_size(120, 120)
window.move(int(sys.argv[2]) if len(sys.argv) > 3 else 0, int(sys.argv[3]) if len(sys.argv) > 3 else 0)
box = Gtk.EventBox()
box.add(Gtk.Label(label="song.mid"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
outcome = {"failed": None}


def give(widget, context, selection, info, time):
    selection.set_uris([uri])


def failed(widget, context, result):
    outcome["failed"] = result.value_nick
    return True


def ended(widget, context):
    print("failed " + outcome["failed"] if outcome["failed"] else "ended", flush=True)
    GLib.timeout_add(200, Gtk.main_quit)


box.connect("drag-data-get", give)
box.connect("drag-failed", failed)
box.connect("drag-end", ended)
window.connect("destroy", Gtk.main_quit)
window.show_all()
GLib.timeout_add(300, lambda: print("ready", flush=True) and False)
GLib.timeout_add(45000, Gtk.main_quit)
Gtk.main()
