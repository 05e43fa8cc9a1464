"""The desktop the benchmark runs on: a private Xvfb, trayer as the tray host, moving content with
the flip row (screen_motion), and the pointer driven through XTEST by tests/e2e/xtest_clicks.py,
whose times are those at which the server had the input (after XSync)."""
import os
import signal
import subprocess

from Xlib import X, Xatom, display as xdisplay

from processes import poll_until
from stream import read_flips

SCREEN = (1024, 768)
# Where the pointer rests between clicks: on the moving content, away from the tray and the flips.
POINTER_REST = (300, 300)


class Desk:
    def __init__(self, folder, tools, repo, processes):
        self.folder = folder
        self.tools = tools
        self.processes = processes
        self.flip_log = os.path.join(folder, "flips.log")
        self.display_name = self._start_xvfb()
        os.environ["DISPLAY"] = self.display_name
        self.x = xdisplay.Display(self.display_name)
        self.root = self.x.screen().root
        self.processes.start("trayer", [
            "trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
            "--height", "24", "--transparent", "false", "--SetDockType", "true",
            "--SetPartialStrut", "false"])
        if not poll_until(30, self._tray_panel):
            raise RuntimeError("trayer did not show its panel")
        self.drawer = self.processes.start(
            "screen_motion", [os.path.join(tools, "screen_motion"), self.flip_log])
        if not poll_until(10, lambda: os.path.getsize(self.flip_log) > 0
                          if os.path.exists(self.flip_log) else False):
            raise RuntimeError("screen_motion drew nothing")
        self.clicker = self.processes.start(
            "xtest_clicks", ["/usr/bin/python3", os.path.join(repo, "tests/e2e/xtest_clicks.py")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = self.processes.start("xvfb", [
            "Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
            "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number.isdigit():
            raise RuntimeError("Xvfb did not start")
        return f":{number}"

    # -- input --------------------------------------------------------------------------------

    def _send(self, command):
        self.clicker.stdin.write(command + "\n")
        self.clicker.stdin.flush()

    def click(self, button, x, y):
        """Clicks at x, y; returns when the server had the release (CLOCK_MONOTONIC ns)."""
        self._send(f"click {button} {x} {y}")
        answer = self.clicker.stdout.readline().split()
        if len(answer) != 5 or answer[0] != "click":
            raise RuntimeError(f"xtest_clicks answered {answer!r}")
        return int(answer[-1])

    def rest_pointer(self):
        self._send("move %d %d" % POINTER_REST)

    # -- windows ------------------------------------------------------------------------------

    def _tray_panel(self):
        for window in self.root.query_tree().children:
            try:
                if window.get_wm_class() == ("panel", "trayer"):
                    return window
            except Exception:  # a window that went away meanwhile
                continue
        return None

    def _absolute(self, window):
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y, geometry.width, geometry.height

    def tray_icon_centre(self):
        """The centre of the one window docked into the tray host, or None."""
        panel = self._tray_panel()
        if panel is None:
            return None
        pending = list(panel.query_tree().children)
        while pending:
            window = pending.pop(0)
            try:
                named = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType) is not None
                viewable = window.get_attributes().map_state == X.IsViewable
                if named and viewable:
                    x, y, width, height = self._absolute(window)
                    if width > 1 and height > 1:
                        return x + width // 2, y + height // 2
                pending.extend(window.query_tree().children)
            except Exception:
                continue
        return None

    def wait_tray_icon(self, seconds=30):
        centre = poll_until(seconds, self.tray_icon_centre)
        if centre is None:
            raise RuntimeError("the tray icon did not dock")
        return centre

    def popup_menu(self, pid):
        """The menu that process pid has open, as (x, y, width, height), or None."""
        pid_atom = self.x.intern_atom("_NET_WM_PID")
        type_atom = self.x.intern_atom("_NET_WM_WINDOW_TYPE")
        tooltip = self.x.intern_atom("_NET_WM_WINDOW_TYPE_TOOLTIP")
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if not attributes.override_redirect or attributes.map_state != X.IsViewable:
                    continue
                owner = window.get_full_property(pid_atom, Xatom.CARDINAL)
                if owner is None or owner.value[0] != pid:
                    continue
                kind = window.get_full_property(type_atom, Xatom.ATOM)
                if kind is not None and tooltip in kind.value:
                    continue
                return self._absolute(window)
            except Exception:
                continue
        return None

    def choose_exit(self, pid, icon):
        """Right-clicks the icon and clicks the menu's last item, Exit; returns the click's time."""
        self.click(3, *icon)
        menu = poll_until(20, lambda: self.popup_menu(pid))
        if menu is None:
            raise RuntimeError("the tray menu did not open")
        x, y, width, height = menu
        return self.click(1, x + width // 2, y + height - 10)

    # -- the content -----------------------------------------------------------------------

    def flips(self):
        """[(code, CLOCK_MONOTONIC ns)] of every flip so far."""
        return read_flips(self.flip_log)

    def still(self):
        self.drawer.send_signal(signal.SIGUSR1)

    def moving(self):
        self.drawer.send_signal(signal.SIGUSR2)

    def desktop_pids(self):
        """The desktop's own processes by name: what draws the screen that is captured."""
        return {"Xvfb": self.xvfb.pid}

    def drawer_pid(self):
        return self.drawer.pid

