"""BFDeskcast.exe under Wine, as a user meets it: a virtual X display with a tray host (trayer),
clicks and keys through xdotool, pictures through ImageMagick, and the program's own windows read
from inside the Wine session by wine_probe.exe. The recording libvlc double beside the program
writes each libvlc call to a log file.

Every wait has a deadline, so a program that hangs fails the test instead of stopping the run.
"""

import atexit
import contextlib
import os
import random
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import wineprefix

DEADLINE = 20.0
_TOOLS = ["wine", "wineserver", "wineboot", "Xvfb", "trayer", "xdotool", "xwininfo", "import",
          "convert"]
_PANEL_WIDTH = 120
# Windows' default, which Wine keeps: 500 ms, and some room.
_DOUBLE_CLICK_TIME = 0.8
_PANEL_HEIGHT = 24

# The order of the libvlc calls at a start and at the end is the portable core's, stated once in
# tests/unit/StreamToggleTest.cpp, which runs on this build under Wine too. The tests here check
# what the Windows shell adds to it: how many starts and stops its clicks make, the option lines
# it finds beside the program, and a teardown that runs whole while the video window still stands.
PLAY = "libvlc_media_player_play"
STOP = "libvlc_media_player_stop"
# What the recording double logs for a stop after the video window it was given had gone.
_STOP_WITHOUT_WINDOW = "stopped after the video window was destroyed"

MAINFORM_CLASS = "TForm1"
SC_MINIMIZE = 0xF020
SC_CLOSE = 0xF060


def built(variable):
    """A file the build made, named by the test's environment (see CMakeLists.txt)."""
    value = os.environ.get(variable)
    if not value or not Path(value).exists():
        raise AssertionError(f"{variable} does not name a built file: {value!r}")
    return Path(value)


def media_options(calls):
    """The options handed to libvlc's media in `calls`, in order."""
    prefix = "libvlc_media_add_option "
    return [call[len(prefix):] for call in calls if call.startswith(prefix)]


def torn_down(calls):
    """Whether `calls`, made after the last play, are a whole teardown: the player stopped first
    and once, while its video window stood, and the libvlc instance released last."""
    return (calls[:1] == [STOP] and calls.count(STOP) == 1 and _STOP_WITHOUT_WINDOW not in calls
            and calls[-1:] == ["libvlc_release"])


def wait_until(condition, what, deadline=DEADLINE):
    """Polls `condition` until it returns something true, which it returns."""
    end = time.monotonic() + deadline
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            raise AssertionError(f"timed out after {deadline:.0f} s waiting for {what}")
        time.sleep(0.1)


class WineTestCase(unittest.TestCase):
    """A test with a watchdog: should anything hang where no deadline reaches, the test fails
    after WATCHDOG seconds and its sessions are still torn down."""

    WATCHDOG = 150

    def setUp(self):
        def expire(_signal, _frame):
            raise AssertionError(f"watchdog: the test ran longer than {self.WATCHDOG} s")

        signal.signal(signal.SIGALRM, expire)
        signal.alarm(self.WATCHDOG)
        self.addCleanup(signal.alarm, 0)


class Desktop:
    """Xvfb on a free display, with trayer as the notification area along its top edge. Their
    messages go to files in `logs`, quoted when they fail to come up."""

    def __init__(self, logs, size="1024x768"):
        missing = [tool for tool in _TOOLS if not shutil.which(tool)]
        if missing:
            raise AssertionError("missing tools (scripts/install-deps.sh test installs them): "
                                 + ", ".join(missing))
        self._logs = Path(logs)
        self._size = size
        self._processes = []
        try:
            self._open()
        except BaseException:
            self.close()
            raise

    def _open(self):
        for _ in range(3):
            number = _unused_display()
            if self._start_xvfb(number):
                break
        else:
            raise AssertionError("Xvfb did not start: " + self._log_tail("Xvfb"))
        self.display = f":{number}"
        trayer = self._start(["trayer", "--edge", "top", "--align", "right", "--widthtype",
                              "pixel", "--width", str(_PANEL_WIDTH), "--heighttype", "pixel",
                              "--height", str(_PANEL_HEIGHT), "--transparent", "false",
                              "--SetDockType", "true"])
        try:
            wait_until(self._panel_rect, "trayer's panel")
        except AssertionError as error:
            raise AssertionError(f"{error} (trayer exit code {trayer.poll()}): "
                                 + self._log_tail("trayer")) from None

    def _start(self, command, pass_fds=()):
        env = dict(os.environ)
        if command[0] != "Xvfb":
            env["DISPLAY"] = self.display
        with open(self._logs / f"{command[0]}.log", "ab") as log:
            process = subprocess.Popen(command, env=env, pass_fds=pass_fds,
                                       stdout=subprocess.DEVNULL, stderr=log)
        self._processes.append(process)
        return process

    def _start_xvfb(self, number):
        """True once Xvfb serves `number`; False when it ended instead (the number was taken)."""
        read_end, write_end = os.pipe()
        try:
            self._start(["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                         f"{self._size}x24", "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            # It writes the display number and a line break once it accepts clients (in two
            # writes: closing the pipe between them would kill it), and nothing if it fails.
            text = b""
            end = time.monotonic() + DEADLINE
            while not text.endswith(b"\n"):
                if not select.select([read_end], [], [], max(0.0, end - time.monotonic()))[0]:
                    raise AssertionError("Xvfb did not come up: " + self._log_tail("Xvfb"))
                chunk = os.read(read_end, 16)
                if not chunk:
                    return False
                text += chunk
            return True
        finally:
            os.close(read_end)

    def _log_tail(self, program):
        path = self._logs / f"{program}.log"
        return path.read_text(errors="replace")[-1500:] if path.exists() else "(no log)"

    def _run_x(self, command):
        return subprocess.run(command, env={**os.environ, "DISPLAY": self.display},
                              capture_output=True, timeout=DEADLINE)

    def x(self, *command, check=True):
        run = self._run_x(command)
        if check and run.returncode != 0:
            raise AssertionError(f"{command} failed: {run.stderr.decode(errors='replace')}")
        return run.stdout

    def _tree(self, check=True):
        """The whole window tree. xwininfo ends at the first window that closes while it reads
        the tree (BadWindow) and leaves a part of it, so the tree is read again. With check
        False, a server that does not answer gives an empty tree."""
        for _ in range(10):
            run = self._run_x(["xwininfo", "-root", "-tree"])
            if run.returncode == 0:
                return run.stdout.decode(errors="replace").splitlines()
            if b"BadWindow" not in run.stderr:
                break
        if not check:
            return []
        raise AssertionError(f"xwininfo -root -tree failed: {run.stderr.decode(errors='replace')}")

    def _panel_rect(self):
        # Polled from the start, when the server may not take clients yet.
        for line in self._tree(check=False):
            if '"panel"' in line and "trayer" in line:
                return _rect_of(line)
        return None

    def tray_icons(self, name="explorer.exe"):
        """The absolute rectangles of the icons docked in the panel whose windows bear `name`
        (Wine's notification area names them after itself)."""
        lines = self._tree()
        icons = []
        for i, line in enumerate(lines):
            if '"panel"' not in line or "trayer" not in line:
                continue
            depth = _depth(line)
            for inner in lines[i + 1:]:
                if inner.strip() and _depth(inner) <= depth:
                    break
                if f'"{name}"' in inner:
                    icons.append(_rect_of(inner))
        return icons

    def screen_pixels(self, rect):
        x, y, width, height = rect
        return self.x("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                      "+repage", "-depth", "8", "rgb:-")

    def screenshot(self, path):
        self.x("import", "-window", "root", str(path))

    def close(self):
        for process in reversed(self._processes):
            process.terminate()
        for process in self._processes:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


_module_desktops = {}


def _module_desktop(size):
    """The desktop of this test module for screens of `size`: made for its first session, shared
    by the later ones (each still has a Wine prefix and a program of its own), and closed when
    the module's process ends; CTest runs each module in a process of its own."""
    if size not in _module_desktops:
        logs = Path(tempfile.mkdtemp(prefix="bfdeskcast-win32-desktop-"))
        atexit.register(shutil.rmtree, logs, ignore_errors=True)
        desktop = Desktop(logs, size)
        atexit.register(desktop.close)
        _module_desktops[size] = desktop
    return _module_desktops[size]


def _unused_display():
    """A display number no other X server here has a socket or lock file for. Those programs
    that choose one themselves start from 0; a random one from a high range keeps clear of them
    and of tests running side by side."""
    sockets = Path("/tmp/.X11-unix")
    taken = {name for name in os.listdir(sockets)} if sockets.is_dir() else set()
    free = [number for number in range(100, 1000)
            if f"X{number}" not in taken and not Path(f"/tmp/.X{number}-lock").exists()]
    return random.choice(free)


def windows_path(path):
    """The path as Windows programs under Wine see it: the whole Unix tree is drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def _depth(line):
    return len(line) - len(line.lstrip(" "))


_GEOMETRY = re.compile(r"(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)")


def _rect_of(line):
    width, height, x, y = (int(v) for v in _GEOMETRY.search(line).groups())
    return x, y, width, height


class Session:
    """One run of the program: its own Wine prefix and folder, on the test module's desktop.

    The program is copied into `folder`, and beside it as libvlc.dll the library that `libvlc`
    names: the double "recording" or "incomplete" (lacking a function), "bridge" to the host's
    real libvlc, or None for no libvlc at all. Both the double and the bridge log the calls.
    `double_settings` are further RECORDING_LIBVLC_... variables that steer the double.
    `dpi` sets the screen's scaling (96 is 100 %) on a screen large enough for the window at it.

    The program is the build's, or the one in BFDESKCAST_PROGRAM_FOLDER with what lies beside it
    (an unpacked release).
    """

    def __init__(self, libvlc="recording", state_after_play=None, cfg_ini=None,
                 double_settings=None, dpi=None):
        self._stack = []
        try:
            self._open(libvlc, state_after_play, cfg_ini, double_settings or {}, dpi)
        except BaseException:
            self.close()
            raise

    def _open(self, libvlc, state_after_play, cfg_ini, double_settings, dpi):
        self.root = Path(tempfile.mkdtemp(prefix="bfdeskcast-win32-"))
        self._stack.append(lambda: shutil.rmtree(self.root, ignore_errors=True))
        self.folder = self.root / "app"
        self.folder.mkdir()
        self.exe = self.folder / "BFDeskcast.exe"
        if os.environ.get("BFDESKCAST_PROGRAM_FOLDER"):
            shutil.copytree(os.environ["BFDESKCAST_PROGRAM_FOLDER"], self.folder,
                            dirs_exist_ok=True)
        else:
            shutil.copy(built("BFDESKCAST_EXE"), self.exe)
        self.probe_exe = self.root / "wine_probe.exe"
        shutil.copy(built("WINE_PROBE_EXE"), self.probe_exe)
        if libvlc:
            self.install_libvlc(libvlc, self.folder)
        if cfg_ini is not None:
            (self.folder / "cfg.ini").write_bytes(cfg_ini)
        self.log = self.root / "libvlc-calls.log"

        self.desktop = _module_desktop("1920x1200" if dpi else "1024x768")
        # Runs once the prefix has ended: the next session finds the notification area empty.
        self._stack.append(lambda: wait_until(lambda: not self.desktop.tray_icons(),
                                              "the notification area to be empty again"))
        prefix_context = wineprefix.fresh_prefix(built("BFDESKCAST_BUILD"))
        self.prefix = prefix_context.__enter__()
        self._stack.append(lambda: prefix_context.__exit__(None, None, None))
        self.env = wineprefix.wine_environment(self.prefix, self.desktop.display)
        self.env["RECORDING_LIBVLC_LOG"] = str(self.log)
        self.env["LIBVLC_BRIDGE_LOG"] = str(self.log)
        if libvlc == "bridge":
            # Only here: elsewhere a search for libvlc.dll must find none.
            self.env["WINEDLLPATH"] = str(built("LIBVLC_BRIDGE_DLL").parent)
        if state_after_play is not None:
            self.env["RECORDING_LIBVLC_STATE_AFTER_PLAY"] = str(state_after_play)
        self.env.update(double_settings)
        if dpi:
            subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                            "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                           env=self.env, check=True, capture_output=True, timeout=DEADLINE * 3)
        self._programs = []
        self._stack.append(self._end_programs)
        self._last_click = 0.0

    @staticmethod
    def install_libvlc(double, folder):
        sources = {"recording": "RECORDING_LIBVLC_DLL",
                   "incomplete": "RECORDING_LIBVLC_INCOMPLETE_DLL",
                   "bridge": "LIBVLC_BRIDGE_DLL"}
        shutil.copy(built(sources[double]), Path(folder) / "libvlc.dll")

    # ---- the program ----

    def start(self, show=None):
        """Starts BFDeskcast.exe from a current directory other than its own folder; `show` is
        the start request (SW_...) that a shortcut would pass."""
        command = ["wine", str(self.exe)]
        if show is not None:
            command = ["wine", str(self.probe_exe), "run", str(show), windows_path(self.exe)]
        process = subprocess.Popen(command, cwd=self.root, env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._programs.append(process)
        return process

    def start_with_tray_icon(self):
        process = self.start()
        self.tray_icon()
        return process

    def wait_exit(self, process, deadline=DEADLINE):
        try:
            return process.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {deadline:.0f} s") from None

    def _end_programs(self):
        for process in self._programs:
            if process.poll() is None:
                process.kill()
                process.wait()

    def calls(self):
        """The libvlc calls the double recorded so far, oldest first."""
        return self.log.read_text().splitlines() if self.log.exists() else []

    def wait_calls(self, last_call, count=1):
        """Waits until `last_call` has been recorded `count` times; returns all calls."""
        return wait_until(lambda: self.calls().count(last_call) >= count and self.calls(),
                          f"{count} x {last_call!r} in the libvlc log")

    def default_lines(self):
        """The option lines the program uses without cfg.ini, as that file would hold them:
        printed by the build's default_option_lines.exe from the program's own list."""
        return subprocess.run(["wine", str(built("DEFAULT_OPTION_LINES_EXE"))], env=self.env,
                              check=True, capture_output=True, timeout=DEADLINE * 3).stdout

    # ---- what Windows sees: wine_probe ----

    def probe(self, *arguments, check=True):
        run = subprocess.run(["wine", str(self.probe_exe), *arguments], env=self.env,
                             capture_output=True, timeout=DEADLINE + 10)
        if check and run.returncode != 0:
            raise AssertionError(f"wine_probe {' '.join(arguments)} exited {run.returncode}")
        return run.stdout

    def probe_values(self, *arguments):
        values = {}
        for line in self.probe(*arguments).decode().splitlines():
            key, _, value = line.partition("=")
            values[key] = value
        return values

    @contextlib.contextmanager
    def holding(self, kind, name):
        """Another program holds a mutex, event or file mapping of `name` meanwhile."""
        holder = subprocess.Popen(["wine", str(self.probe_exe), "hold", kind, name],
                                  env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            if not select.select([holder.stdout], [], [], DEADLINE)[0]:
                raise AssertionError(f"wine_probe did not take the {kind} in time")
            answer = holder.stdout.readline().strip()
            if answer != b"held":
                raise AssertionError(f"wine_probe could not take the {kind}: {answer!r}")
            yield
        finally:
            holder.stdin.close()
            try:
                holder.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                holder.kill()
                holder.wait()

    def window(self):
        return self.probe_values("window", MAINFORM_CLASS)

    def dialog(self, caption):
        return self.probe_values("dialog", caption)

    def press(self, caption):
        self.probe("press", caption)

    def editor_text(self):
        return self.probe("editor", MAINFORM_CLASS).decode()

    def syscommand(self, command):
        self.probe("syscommand", MAINFORM_CLASS, str(command))

    def menu_open(self):
        return self.probe_values("menu")["menu"] == "1"

    def tooltips(self):
        return [value for key, _, value in
                (line.partition("=") for line in self.probe("tooltips").decode().splitlines())
                if key == "tooltip"]

    def wait_tooltip(self, expected):
        """Hovers over the tray icon until its tooltip shows `expected`."""
        seen = []

        def shows():
            # The notification area starts a tooltip on a move within the icon, not on entering.
            x, y = self._centre(self.tray_icon())
            self.desktop.x("xdotool", "mousemove", str(x - 40), str(y + 40), "sleep", "0.1",
                           "mousemove", str(x - 1), str(y - 1), "sleep", "0.1", "mousemove",
                           str(x), str(y))
            for _ in range(10):
                seen[:] = self.tooltips()
                if expected in seen:
                    return True
                time.sleep(0.1)
            return False

        try:
            wait_until(shows, f"the tooltip {expected!r}")
        except AssertionError as error:
            raise AssertionError(f"{error}; the last tooltips seen: {seen}") from None

    # ---- the tray icon ----

    def tray_icon(self):
        icons = wait_until(self.desktop.tray_icons, "an icon in the notification area")
        if len(icons) != 1:
            raise AssertionError(f"expected one tray icon, found {icons}")
        return icons[0]

    @staticmethod
    def _centre(rect):
        x, y, width, height = rect
        return x + width // 2, y + height // 2

    def click_tray(self, button=1, repeat=1):
        # Two clicks closer together than the double-click time are a double click.
        time.sleep(max(0.0, self._last_click + _DOUBLE_CLICK_TIME - time.monotonic()))
        x, y = self._centre(self.tray_icon())
        self._last_click = time.monotonic()
        self.desktop.x("xdotool", "mousemove", str(x), str(y), "click", "--repeat",
                       str(repeat), "--delay", "120", str(button))

    def tray_menu(self, access_key):
        """Opens the tray menu with a right click and picks an item by its access key."""
        self.click_tray(button=3)
        wait_until(self.menu_open, "the tray menu")
        self.desktop.x("xdotool", "key", access_key)
        wait_until(lambda: not self.menu_open(), "the tray menu to close")

    def tray_picture(self):
        """Which of res/tray0-2.png the tray icon shows, by the nearest match on screen (None when
        none is near), and the mean difference to each."""
        rect = self.tray_icon()
        return _nearest_picture(self.desktop.screen_pixels(rect), rect[2], rect[3])

    def wait_tray_picture(self, index):
        seen = []

        def shown():
            seen[:] = [self.tray_picture()]
            return seen[0][0] == index

        try:
            wait_until(shown, f"tray picture {index}")
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen (picture, differences): {seen}") from None

    # ---- the configuration window ----

    def configure(self):
        self.tray_menu("c")
        return wait_until(lambda: (w := self.window())["visible"] == "1" and w,
                          "the configuration window")

    def press_keys(self, *keys):
        """Clicks into the editor, which gives the window the keyboard, and presses `keys`."""
        x, y = (int(v) for v in self.window()["client_origin"].split(","))
        self.desktop.x("xdotool", "mousemove", str(x + 40), str(y + 40), "click", "1")
        self.desktop.x("xdotool", "key", "--delay", "100", *keys)

    def append_to_editor(self, text):
        """Types `text` at the end of the editor ("\\r" for Enter) and waits until it shows."""
        before = self.editor_text()
        self.probe("append", MAINFORM_CLASS, *(f"{ord(c):04x}" for c in text))
        expected = before + text.replace("\r", "\r\n")
        wait_until(lambda: self.editor_text() == expected, f"the editor to end with {text!r}")

    # ---- the end ----

    def close(self):
        while self._stack:
            self._stack.pop()()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def _reference_picture(index, background):
    picture = built("BFDESKCAST_RES") / f"tray{index}.png"
    return subprocess.run(["convert", str(picture), "-background", "rgb(%d,%d,%d)" % background,
                           "-flatten", "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=DEADLINE).stdout


def _nearest_picture(pixels, width, height):
    """The index of the tray picture that matches the icon best, wherever the host centred it in
    its slot; None when none matches closely (the icon shows something else)."""
    background = tuple(pixels[0:3])
    distances = {}
    for index in range(3):
        reference = _reference_picture(index, background)
        size = int((len(reference) // 3) ** 0.5)
        best = None
        for top in range(height - size + 1):
            for left in range(width - size + 1):
                total = 0
                for row in range(size):
                    start = ((top + row) * width + left) * 3
                    shown = pixels[start:start + size * 3]
                    wanted = reference[row * size * 3:(row + 1) * size * 3]
                    total += sum(abs(a - b) for a, b in zip(shown, wanted))
                mean = total / (size * size * 3)
                best = mean if best is None else min(best, mean)
        distances[index] = best
    index = min(distances, key=distances.get)
    return (index if distances[index] < 8 else None), distances
