"""The Wayland desktop the benchmark compares the X11 path with: a session bus and runtime folder
of its own, headless sway 1.7 (software rendering, no XWayland) at the X11 desk's size, PipeWire
with WirePlumber, xdg-desktop-portal with its wlroots backend sharing the output without asking
(preloaded with the test suite's shim where there is no GPU), and the same moving content as on
X11, drawn by a Wayland window (wayland_motion).

sway refuses to run as root: the benchmark runs as an unprivileged user of its own namespace."""
import os
import signal
import subprocess

from processes import poll_until
from stream import read_flips

OUTPUT = "HEADLESS-1"
# Asked of the portal's backend as a desktop asks it: the output, and no chooser.
XDPW_CONFIG = "[screencast]\nchooser_type=none\noutput_name={output}\n"
XDPW = "/usr/libexec/xdg-desktop-portal-wlr"
PORTAL = "/usr/libexec/xdg-desktop-portal"
REQUIRED_TOOLS = ("sway", "swaymsg", "pipewire", "wireplumber", "pw-cli", "dbus-daemon",
                  "dbus-send", XDPW, PORTAL)


class WaylandDesk:
    def __init__(self, folder, tools, shim, screen, processes):
        self.processes = processes
        self.flip_log = os.path.join(folder, "wayland-flips.log")
        self.runtime = os.path.join(folder, "wayland-runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime,
                                XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="sway")
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                         "SESSION_MANAGER"):
            self.environment.pop(variable, None)
        # The desktop's own processes, whose CPU is the desktop side's; by name.
        self.parts = {}
        self._start_bus(folder)
        self._start_sway(folder, screen)
        self._start_pipewire()
        self._start_portal(folder, shim)
        self.drawer = self.processes.start(
            "wayland_motion", [os.path.join(tools, "wayland_motion"), self.flip_log],
            env=dict(self.environment, QT_QPA_PLATFORM="wayland"))
        if not poll_until(30, lambda: os.path.exists(self.flip_log)
                          and os.path.getsize(self.flip_log) > 0):
            raise RuntimeError("wayland_motion showed nothing")

    def _start(self, name, command, **options):
        process = self.processes.start(name, command, env=options.pop("env", self.environment),
                                       **options)
        self.parts[name] = process.pid
        return process

    def _start_bus(self, folder):
        address_file = os.path.join(folder, "wayland-bus.address")
        with open(address_file, "w") as out:
            self._start("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        "--print-address=%d" % out.fileno()],
                        pass_fds=(out.fileno(),))
        address = poll_until(30, lambda: open(address_file).read().strip())
        if not address:
            raise RuntimeError("the Wayland desktop's session bus did not start")
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_sway(self, folder, screen):
        config = os.path.join(folder, "sway.conf")
        with open(config, "w") as out:
            out.write(f"output {OUTPUT} resolution {screen[0]}x{screen[1]} position 0 0\n"
                      "default_border none\nxwayland disable\n")
        sway = self._start("sway", ["sway", "-c", config],
                           env=dict(self.environment, WLR_BACKENDS="headless",
                                    WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman"))
        socket = poll_until(30, self._wayland_socket)
        if not socket:
            raise RuntimeError("sway made no Wayland socket")
        self.environment["WAYLAND_DISPLAY"] = socket
        self.environment["SWAYSOCK"] = os.path.join(
            self.runtime, f"sway-ipc.{os.getuid()}.{sway.pid}.sock")
        if not poll_until(30, lambda: OUTPUT in self._run(["swaymsg", "-t", "get_outputs"])):
            raise RuntimeError(f"sway shows no {OUTPUT}")

    def _wayland_socket(self):
        for name in sorted(os.listdir(self.runtime)):
            if name.startswith("wayland-") and not name.endswith(".lock"):
                return name
        return None

    def _start_pipewire(self):
        self._start("pipewire", ["pipewire"])
        if not poll_until(30, lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0"))):
            raise RuntimeError("PipeWire made no socket")
        self._start("wireplumber", ["wireplumber"])
        if not poll_until(30, lambda: 'application.name = "WirePlumber"' in
                          self._run(["pw-cli", "list-objects", "Client"])):
            raise RuntimeError("WirePlumber did not connect to PipeWire")

    def _start_portal(self, folder, shim):
        config = os.path.join(folder, "xdpw.conf")
        with open(config, "w") as out:
            out.write(XDPW_CONFIG.format(output=OUTPUT))
        # Without a GPU xdg-desktop-portal-wlr 0.7 refuses every cast: see the shim's source.
        preload = {} if os.path.exists("/dev/dri") else {"LD_PRELOAD": shim}
        self._start("xdg-desktop-portal-wlr", [XDPW, "-r", "-c", config],
                    env=dict(self.environment, **preload))
        self._wait_for_name("org.freedesktop.impl.portal.desktop.wlr")
        # After its backend: a backend the frontend started itself would get the bus's
        # environment, without the Wayland display.
        self._start("xdg-desktop-portal", [PORTAL, "-r"])
        self._wait_for_name("org.freedesktop.portal.Desktop")

    def _wait_for_name(self, name):
        def owned():
            return "boolean true" in self._run([
                "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"])
        if not poll_until(30, owned):
            raise RuntimeError(f"nothing took {name} on the Wayland desktop's bus")

    def _run(self, command):
        try:
            return subprocess.run(command, env=self.environment, capture_output=True, text=True,
                                  timeout=10).stdout
        except subprocess.TimeoutExpired:
            return ""

    # -- what the benchmark asks of a desktop -------------------------------------------------

    def program_environment(self):
        """What makes the program take this desktop's session for its own: its bus, its display
        and its session type. Its window and tray icon stay on the X desk."""
        return {variable: self.environment[variable] for variable in (
            "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")} | {
            "WAYLAND_DISPLAY": os.path.join(self.runtime, self.environment["WAYLAND_DISPLAY"])}

    def desktop_pids(self):
        return dict(self.parts)

    def drawer_pid(self):
        return self.drawer.pid

    def still(self):
        self.drawer.send_signal(signal.SIGUSR1)

    def moving(self):
        self.drawer.send_signal(signal.SIGUSR2)

    def flips(self):
        return read_flips(self.flip_log)
