"""The test's own X server, for the harness's Python tools (Debian's python3-xlib).

python-xlib takes a local display's socket file in /tmp/.X11-unix first; but that folder is
shared, and a test in a network namespace of its own must reach its own server, not another one
of the same number. Abstract sockets belong to the network namespace: this connects through the
abstract socket where there is one, as libxcb does.

    python3 own_display.py keyboard-grabbed
        exits with 0 while some client (a desktop shell's open menu, say) holds the keyboard.
"""
import socket
import sys

from Xlib import X, display
from Xlib.support import unix_connect

_get_socket = unix_connect.get_socket


def _abstract_socket_first(dname, protocol, host, number):
    if protocol in (None, "unix") and host in (None, "", "unix"):
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            connection.connect(f"\0/tmp/.X11-unix/X{number}")
            connection.set_inheritable(False)
            return connection
        except OSError:
            connection.close()
    return _get_socket(dname, protocol, host, number)


def open_display():
    unix_connect.get_socket = _abstract_socket_first
    return display.Display()


def keyboard_grabbed():
    server = open_display()
    status = server.screen().root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync,
                                                X.CurrentTime)
    if status == X.GrabSuccess:
        server.ungrab_keyboard(X.CurrentTime)
    server.sync()
    return status == X.AlreadyGrabbed


if __name__ == "__main__" and sys.argv[1:] == ["keyboard-grabbed"]:
    sys.exit(0 if keyboard_grabbed() else 1)
