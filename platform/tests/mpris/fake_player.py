#!/usr/bin/python3
# A media player on the bus for the tests: answers the MPRIS player's
# PlaybackStatus, Pause and Play like a real one. Usage: fake_player.py NAME
# STATUS [hang]. Prints "ready" once it owns its name; with "hang" it never
# answers Pause. Every command it gets is printed on its own line.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus, status, hang):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.status = status
        self.hang = hang

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == PLAYER and name == "PlaybackStatus":
            return dbus.String(self.status, variant_level=1)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"PlaybackStatus": self.status} if interface == PLAYER else {}

    @dbus.service.method(PLAYER, in_signature="", out_signature="", async_callbacks=("reply", "error"))
    def Pause(self, reply, error):
        print("Pause", flush=True)
        if self.hang:
            return
        if self.status == "Playing":
            self.status = "Paused"
        reply()

    @dbus.service.method(PLAYER)
    def Play(self):
        print("Play", flush=True)
        self.status = "Playing"

    @dbus.service.method("org.orvane.Test", in_signature="s")
    def SetStatus(self, status):
        self.status = status

    @dbus.service.method("org.orvane.Test", out_signature="s")
    def Status(self):
        return self.status


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    player = Player(bus, sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "hang")
    name = dbus.service.BusName("org.mpris.MediaPlayer2." + sys.argv[1], bus)
    print("ready", flush=True)
    GLib.MainLoop().run()


main()
