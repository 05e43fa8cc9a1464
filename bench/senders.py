"""The senders, driven alike: launch, start, stop, start again, exit. Each start, stop and
exit returns the CLOCK_MONOTONIC time at which the request reached the sender: for this program
the moment the X server had the button's release; for the others the moment the command was in
their input, or the signal sent, or the process spawned."""
import os
import shutil
import signal
import subprocess

from processes import ExitWatch, now_ns
from recipes import key_interval

APP_NAME = "BFDeskcast"


class ProgramSender:
    """BFDeskcast itself, a copy with its cfg.ini, driven by clicks on its tray icon. By default
    it runs in an X11 session; `session` (variables of the environment) puts it in another, such
    as a Wayland desktop's, while its window and icon stay on the X desk."""

    def __init__(self, executable, desk, processes, name="program", session=None):
        self.executable = executable
        self.desk = desk
        self.processes = processes
        self.name = name
        self.session = session or {}

    def launch(self, folder, lines):
        app = os.path.join(folder, "app")
        os.makedirs(app)
        shutil.copy(self.executable, os.path.join(app, APP_NAME))
        with open(os.path.join(app, "cfg.ini"), "w", encoding="cp1252", newline="\r\n") as cfg:
            cfg.write("\n".join(lines) + "\n")
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        # Its own state folder: no restore token of another session's desktop.
        environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                           NO_AT_BRIDGE="1", XDG_STATE_HOME=os.path.join(folder, "state"))
        for variable in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER",
                         "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"):
            environment.pop(variable, None)
        environment.update(self.session)
        self.process = self.processes.start("program", [os.path.join(app, APP_NAME)],
                                            cwd=folder, env=environment)
        self.icon = self.desk.wait_tray_icon()
        self.pid = self.process.pid

    def _click(self):
        moment = self.desk.click(1, *self.icon)
        self.desk.rest_pointer()
        return moment

    start = stop = restart = _click

    def exit(self):
        watch = ExitWatch(self.process)
        requested = self.desk.choose_exit(self.pid, self.icon)
        return requested, watch.wait(10)

    def close(self):
        self.processes.stop(self.process)


class BareSender:
    """bare_sender: the same libvlc calls with the same lines, commanded on its input."""

    name = "bare"

    def __init__(self, tools, processes):
        self.tool = os.path.join(tools, "bare_sender")
        self.processes = processes

    def launch(self, folder, lines):
        option_file = os.path.join(folder, "lines.txt")
        with open(option_file, "w") as options:
            options.write("\n".join(lines) + "\n")
        self.process = self.processes.start("bare_sender", [self.tool, option_file],
                                            stdin=subprocess.PIPE)
        self.pid = self.process.pid

    def _command(self, command):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        return now_ns()

    def start(self):
        return self._command("start")

    restart = start

    def stop(self):
        return self._command("stop")

    def exit(self):
        watch = ExitWatch(self.process)
        requested = self._command("exit")
        return requested, watch.wait(10)

    def close(self):
        self.processes.stop(self.process)


class FfmpegSender:
    """ffmpeg's x11grab with the chain of the default lines: the screen at `fps` frames a second,
    MPEG-2 at 5000 kbit/s and 720x576, MPEG-TS to the group, time-to-live 5, seven TS packets a
    datagram as libvlc sends them. Tuned, it is set for latency as the quickest recipes are: no
    B-pictures, key pictures every half second, no mux delay, each packet sent as soon as it is
    muxed, the PES length written. A stop is the end of the process (SIGINT, as Ctrl+C)."""

    def __init__(self, display_name, screen, processes, fps, tuned=False):
        self.name = "ffmpeg-tuned" if tuned else "ffmpeg"
        tuning = ["-bf", "0", "-flags", "+low_delay", "-g", str(key_interval(fps)),
                  "-muxdelay", "0", "-muxpreload", "0", "-flush_packets", "1",
                  "-omit_video_pes_length", "0"] if tuned else []
        self.command = [
            "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
            "-f", "x11grab", "-framerate", str(fps), "-video_size", f"{screen[0]}x{screen[1]}",
            "-i", display_name, "-vf", "scale=720:576", "-c:v", "mpeg2video", "-b:v", "5000k",
            *tuning, "-f", "mpegts", "udp://225.10.10.5:5000?ttl=5&pkt_size=1316"]
        self.processes = processes

    def launch(self, folder, lines):
        self.process = None

    def start(self):
        moment = now_ns()
        self.process = self.processes.start("ffmpeg", self.command)
        self.pid = self.process.pid
        return moment

    restart = start

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        moment = now_ns()
        self.process.wait(20)
        self.processes.stop(self.process)
        return moment

    def exit(self):
        watch = ExitWatch(self.process)
        self.process.send_signal(signal.SIGINT)
        requested = now_ns()
        return requested, watch.wait(10)

    def close(self):
        if self.process:
            self.processes.stop(self.process)
