#!/usr/bin/python3
"""Benchmarks BFDeskcast against a bare libvlc sender making the same calls with the same lines
and against ffmpeg's x11grab with the same chain, interleaved run by run, on a private Xvfb with
moving content, in a network namespace of its own where the multicast group is routed over
loopback. Also measures the recipes of docs/recipes.md and the start with long option lists.

With `--wayland` it compares instead the program's two capture paths, interleaved run by run:
X11 (libvlc's screen capture on the Xvfb) and Wayland (the ScreenCast portal and PipeWire on a
headless sway, wayland_desk.py), each with the same moving content, on the default lines and on
the fastest start set at 6 pictures a second, and X11 on that set with libvlc's default capture
buffer, which the Wayland path's input keeps whatever the lines say.

Prints the table, and writes results.json, results.md and the logs to --out. `--smoke` makes one
short run and fails unless every figure came out. The README's "Performance" section says what
each figure is."""
import argparse
import collections
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import paths_report  # noqa: E402
import recipes  # noqa: E402
import report  # noqa: E402
from processes import GroupUsage, Processes, Usage, now_ns, poll_until  # noqa: E402
from senders import BareSender, FfmpegSender, ProgramSender  # noqa: E402
from stream import (LOW_DELAY_INPUT, DatagramReceiver, LiveDecoder, Record,  # noqa: E402
                    TransportStream, VlcWatcher, decoded_rows, flip_latencies)

PORT = 5000
GROUP = "225.10.10.5"
LINE_COUNTS = (3, 1000, 100000)
REQUIRED_TOOLS = ("Xvfb", "trayer", "ffmpeg", "unshare", "ip")
# Latencies beyond this come from a misread flip row, not from a sender.
LATENCY_CEILING_MS = 20000
URL = f"udp://@{GROUP}:{PORT}"
# The network cache that the README tells VLC's users to set.
VLC_CACHING_MS = 100
# The user the benchmark runs as inside its namespaces: sway refuses root.
UNPRIVILEGED = 65534
# The option sets both capture paths are compared on: the default lines, and a set without the
# capture's buffer (:live-caching=0), which libvlc's memory input (the Wayland path's) does not
# read: it keeps a fixed 300 ms (DEFAULT_PTS_DELAY).
COMPARED_SETS = ["default@6", "fastest start 6"]
# That set on X11 with the buffer the memory input keeps: what is left between the paths is not
# the buffer's.
BUFFERED_SET = "fastest start 6, live-caching=300"


def ffplay_decoder(input_flags):
    return lambda processes, tools, forwarded: LiveDecoder(processes, forwarded, input_flags)


def vlc_watcher(network_caching_ms):
    return lambda processes, tools, forwarded: VlcWatcher(processes, tools, URL,
                                                          network_caching_ms)


def ffplay_command(input_flags):
    return " ".join(["ffplay", *input_flags, "-framedrop", URL])


LOW_DELAY_FFPLAY = ffplay_decoder(LOW_DELAY_INPUT)
NO_BUFFER_INPUT = ["-fflags", "nobuffer", *LOW_DELAY_INPUT]
# A receiver a user would watch with, on the sender set `recipe`: `watch` starts it for a session
# (None: the recipe's own session, watched by the low-delay decoder); `decodes` says whether it
# tells the decoder's moment.
Receiver = collections.namedtuple("Receiver", "name command watch decodes recipe")
# ffplay decodes as ffmpeg does: with its own flags, and with the low-delay ones that every
# session's live decoder has. Those again with nobuffer, often advised for low delay, which drops
# the packets read while the stream is probed and with them the first key picture: a sender that
# starts at once shows the difference. VLC with its default network cache, less, and none.
RECEIVERS = [
    Receiver("ffplay", f"ffplay {URL}", ffplay_decoder([]), True, "lowest latency 12")
] + [
    receiver for recipe in ("lowest latency 12", "fastest start 12") for receiver in (
        Receiver("ffplay, low delay", ffplay_command(LOW_DELAY_INPUT), None, True, recipe),
        Receiver("ffplay, low delay, nobuffer", ffplay_command(NO_BUFFER_INPUT),
                 ffplay_decoder(NO_BUFFER_INPUT), True, recipe))
] + [
    Receiver("VLC", f"vlc {URL}", vlc_watcher(1000), False, "lowest latency 12"),
    Receiver("VLC, network cache 100 ms", f"vlc --network-caching=100 {URL}", vlc_watcher(100),
             False, "lowest latency 12"),
    Receiver("VLC, no network cache", f"vlc --network-caching=0 {URL}", vlc_watcher(0), False,
             "lowest latency 12"),
]


def receiver_label(receiver):
    """The name of the program's session that a receiver's figures come from."""
    if receiver.watch is None:
        return receiver.recipe
    return f"{receiver.recipe} to {receiver.name}"


class Watchdog(Exception):
    pass


def on_watchdog(signal_number, frame):
    raise Watchdog("the benchmark did not end in time")


class Timing:
    """How long each phase of a session lasts, in seconds."""

    def __init__(self, smoke):
        self.idle = 2 if smoke else 20
        self.settle = 1 if smoke else 3
        self.warm_up = 0.5 if smoke else 3
        # As long in a smoke run: ffplay's default flags probe up to 5 MB of the stream (10 s at
        # 4 Mbit/s) before the first picture.
        self.measure = 12
        self.quiet = 1 if smoke else 1.5
        self.second_start = 0.5 if smoke else 2
        self.first_datagram = 30
        self.long_list_start = 15 if smoke else 120
        # The still screen in the comparison of capture paths: pictures in flight drain first.
        self.still_settle = 2
        self.still = 3 if smoke else 6


class Bench:
    def __init__(self, args, folder):
        self.args = args
        self.folder = folder
        self.timing = Timing(args.smoke)
        self.processes = Processes(folder)
        from desk import SCREEN, Desk  # needs python3-xlib, checked before
        self.desk = Desk(folder, args.tools, os.path.dirname(HERE), self.processes)
        self.program = ProgramSender(args.program, self.desk, self.processes)
        self.bare = BareSender(args.tools, self.processes)
        self.ffmpegs = {(fps, tuned): FfmpegSender(self.desk.display_name, SCREEN,
                                                   self.processes, fps, tuned)
                        for fps in args.rates for tuned in (False, True)}
        self.sessions = 0

    def _session_folder(self, label):
        self.sessions += 1
        name = "".join(c if c.isalnum() or c in ".-" else "_" for c in label)
        folder = os.path.join(self.folder, f"{self.sessions:03d}-{name}")
        os.makedirs(folder)
        return folder

    def _idle(self, pid):
        time.sleep(self.timing.settle)
        usage = Usage(pid)
        cpu, switches, began = usage.cpu_seconds(), usage.context_switches(), time.monotonic()
        time.sleep(self.timing.idle)
        seconds = time.monotonic() - began
        return {
            "idle_cpu_s_per_s": (usage.cpu_seconds() - cpu) / seconds,
            "idle_wakeups_per_s": (usage.context_switches() - switches) / seconds,
            "idle_rss_mib": usage.rss_mib(),
        }

    def _start_receiver(self, folder, watch=LOW_DELAY_FFPLAY):
        """The receiver that records, and the decoder that watches: one fed by the receiver, or
        a player that joins the group itself (then the receiver's forwarding ends at once)."""
        record_path = os.path.join(folder, "record.bin")
        receiver = self.processes.start(
            "receiver", [os.path.join(self.args.tools, "bench_receiver"), str(PORT), GROUP,
                         record_path, "--forward"], stdout=subprocess.PIPE)
        decoder = watch(self.processes, self.args.tools, receiver.stdout)
        receiver.stdout.close()
        return receiver, decoder, Record(record_path)

    def _wait_quiet(self, record):
        def quiet():
            last = record.last_arrival()
            return last is not None and now_ns() - last >= self.timing.quiet * 1e9
        return poll_until(20, quiet)

    def session(self, sender, label, lines, idle=False, watch=LOW_DELAY_FFPLAY, screen=None):
        """One broadcast: start, steady state, stop, a second start, exit. Returns its figures.
        With `screen`, the desktop the sender captures (the comparison of capture paths): that
        desktop's CPU beside the sender's, and a spell of still screen after the steady state."""
        folder = self._session_folder(f"{sender.name}-{label}")
        what = f"{sender.name} {label}"
        figures = {}
        sender.launch(folder, lines)
        receiver = decoder = None
        beside = []
        try:
            if idle:
                figures.update(self._idle(sender.pid))
            receiver, decoder, record = self._start_receiver(folder, watch)
            if not screen:
                beside = self._start_receivers_beside(folder, watch, lines)
            started = sender.start()
            figures["start_ms"] = self._until_first(record, started, what)
            time.sleep(self.timing.warm_up)
            steady, window = self._steady(sender.pid, screen)
            figures.update(steady)
            still_window = None
            if screen:
                still, still_window = self._still(sender.pid, screen)
                figures.update(still)
            stopped = sender.stop()
            if not self._wait_quiet(record):
                raise RuntimeError(f"{what}: datagrams kept arriving after the stop")
            # A sender that sends in bursts may have sent its last before the stop came.
            figures["stop_ms"] = max(0.0, (record.last_arrival() - stopped) / 1e6)
            restarted = sender.restart()
            figures["restart_ms"] = self._until_first(record, restarted, what + ", second start")
            time.sleep(self.timing.second_start)
            requested, gone = sender.exit()
            if gone is None:
                raise RuntimeError(f"{what}: the process did not end on exit")
            figures["exit_ms"] = (gone - requested) / 1e6
        finally:
            sender.close()
            pictures = self._stop_receiver(receiver, decoder)
            beside_results = [side.finish() for side in beside]
        flips = (screen or self.desk).flips()
        figures.update(self._stream_figures(folder, record.refresh(), window,
                                            (started, stopped, restarted), pictures,
                                            flips, still_window))
        for side, result in zip(beside, beside_results):
            figures.update(self._beside_figures(side, result, started, restarted, window, flips))
        figures["cpu_ms_per_picture"] = (figures["cpu_s_per_s"] / figures["frames_per_s"] * 1e3
                                         if figures["frames_per_s"] else None)
        with open(os.path.join(folder, "figures.json"), "w") as out:
            json.dump(figures, out, indent=1)
        return figures

    def _start_receivers_beside(self, folder, watch, lines):
        """The session's other receivers, each listening on its own as a user's would: the one
        that takes each datagram alone, and VLC with the README's cache where the session's own
        receiver is not VLC. None for a unicast set: the system hands each datagram sent to an
        address to one of the sockets listening there, which would rob the recording receiver."""
        if lines and not any(recipes.GROUP in line for line in lines):
            return []
        beside = [DatagramReceiver(self.processes, self.args.datagram_receiver, folder, PORT,
                                   GROUP)]
        if watch is LOW_DELAY_FFPLAY:
            beside.append(VlcWatcher(self.processes, self.args.tools, URL, VLC_CACHING_MS))
        return beside

    @staticmethod
    def _beside_figures(side, result, started, restarted, window, flips):
        if isinstance(side, DatagramReceiver):
            return {"datagram_lost_percent": result.get("lost_percent"),
                    "datagram_continuity_errors": result.get("continuity_errors")}
        shown, _ = result
        began, ended = window
        first = next((t for t, _ in shown if started <= t < restarted), None)
        steady = [(t, code) for t, code in shown if began <= t < ended]
        glass = [ms for ms in flip_latencies(flips, steady) if ms < LATENCY_CEILING_MS]
        return {"vlc_start_shown_ms": None if first is None else (first - started) / 1e6,
                "vlc_glass_shown_ms": statistics.median(glass) if glass else None}

    def _stop_receiver(self, receiver, decoder):
        """Ends the receiver and its live decoder; returns the pictures as the command gave them
        and as the decoder did."""
        if receiver:
            self.processes.stop(receiver)
        return decoder.finish() if decoder else ([], [])

    def _until_first(self, record, requested, what):
        """Milliseconds from the request to the first datagram after it."""
        first = poll_until(self.timing.first_datagram, lambda: record.first_after(requested))
        if first is None:
            raise RuntimeError(f"{what}: nothing arrived after the start")
        return (first - requested) / 1e6

    def _steady(self, pid, screen=None):
        """CPU and memory over the steady window, and the window; with `screen`, the CPU of its
        desktop side and of the content's drawer too."""
        usage = Usage(pid)
        cpu, began = usage.cpu_seconds(), now_ns()
        # Each part with what it started: the bus daemon with the services it activated.
        desktop = {name: GroupUsage([pid]) for name, pid in screen.desktop_pids().items()} \
            if screen else None
        drawer = Usage(screen.drawer_pid()) if screen else None
        drawn = drawer.cpu_seconds() if screen else None
        rss = []
        end = time.monotonic() + self.timing.measure
        while time.monotonic() < end:
            rss.append(usage.rss_mib())
            time.sleep(0.2)
        ended = now_ns()
        seconds = (ended - began) / 1e9
        figures = {
            "cpu_s_per_s": (usage.cpu_seconds() - cpu) / seconds,
            "rss_median_mib": statistics.median(rss),
            "rss_peak_mib": max(max(rss), usage.peak_rss_mib()),
        }
        if screen:
            figures["desktop_parts_cpu_s_per_s"] = {name: part.cpu_seconds() / seconds
                                                    for name, part in desktop.items()}
            figures["desktop_cpu_s_per_s"] = sum(figures["desktop_parts_cpu_s_per_s"].values())
            figures["total_cpu_s_per_s"] = figures["cpu_s_per_s"] + figures["desktop_cpu_s_per_s"]
            figures["drawer_cpu_s_per_s"] = (drawer.cpu_seconds() - drawn) / seconds
        return figures, (began, ended)

    def _still(self, pid, screen):
        """CPU of the sender and of the desktop side while the screen is still, once the
        pictures of the moving screen have left; the window."""
        screen.still()
        try:
            time.sleep(self.timing.still_settle)
            usage = Usage(pid)
            cpu, began = usage.cpu_seconds(), now_ns()
            desktop = GroupUsage(screen.desktop_pids().values())
            time.sleep(self.timing.still)
            ended = now_ns()
            seconds = (ended - began) / 1e9
            return {"still_cpu_s_per_s": (usage.cpu_seconds() - cpu) / seconds,
                    "still_desktop_cpu_s_per_s": desktop.cpu_seconds() / seconds}, (began, ended)
        finally:
            screen.moving()

    def _stream_figures(self, folder, datagrams, window, moments, pictures, flips,
                        still_window=None):
        """Rates over the steady window (and the still one); latencies from it to the stop."""
        began, ended = window
        started, stopped, restarted = moments
        seconds = (ended - began) / 1e9
        first_run = [d for d in datagrams if started <= d[0] < restarted]
        second_run = [d for d in datagrams if d[0] >= restarted]
        stream = TransportStream([d for d in first_run if began <= d[0] < ended])
        frames = len(stream.video_pes)
        whole = TransportStream(first_run)
        second = TransportStream(second_run)
        continuity = whole.continuity_errors + second.continuity_errors
        output, decoded = pictures
        seen_live = [(t, code) for t, code in output if began <= t < stopped]
        rows = decoded_rows(folder, first_run)
        on_wire = sorted((pts, last, rows[pts]) for pts, _, last in whole.video_pes
                         if pts in rows and began <= last < stopped)
        glass = [ms for ms in flip_latencies(flips, seen_live) if ms < LATENCY_CEILING_MS]
        wire = [ms for ms in flip_latencies(flips, [(t, c) for _, t, c in on_wire])
                if ms < LATENCY_CEILING_MS]
        steady_decoded = [(t, pts) for t, pts in decoded if began <= t < stopped and pts in rows]
        glass_decoded = [ms for ms in flip_latencies(flips, [(t, rows[p]) for t, p in
                                                            steady_decoded])
                         if ms < LATENCY_CEILING_MS]
        last_arrival = {pts: last for pts, _, last in whole.video_pes}
        decode = [(t - last_arrival[pts]) / 1e6 for t, pts in steady_decoded
                  if pts in last_arrival]
        send = [(last - first) / 1e6 for _, first, last in whole.video_pes
                if began <= first < stopped]
        first_decoded = next((t for t, _ in decoded if started <= t < restarted), None)
        first_out = next((t for t, _ in output if started <= t < restarted), None)
        still = {}
        if still_window:
            still_began, still_ended = still_window
            still_pictures = TransportStream([d for d in first_run
                                              if still_began <= d[0] < still_ended]).video_pes
            still["still_frames_per_s"] = len(still_pictures) / ((still_ended - still_began) / 1e9)
        return still | {
            "start_decoded_ms": None if first_decoded is None else (first_decoded - started) / 1e6,
            "start_output_ms": None if first_out is None else (first_out - started) / 1e6,
            "glass_decoded_ms": statistics.median(glass_decoded) if glass_decoded else None,
            "send_ms": statistics.median(send) if send else None,
            "decode_ms": statistics.median(decode) if decode else None,
            "bitrate_mbit_s": stream.bytes * 8 / seconds / 1e6,
            "frames_per_s": frames / seconds,
            "continuity_errors": continuity,
            "cut_datagrams": whole.cut_datagrams + second.cut_datagrams,
            "glass_to_glass_ms": statistics.median(glass) if glass else None,
            "wire_ms": statistics.median(wire) if wire else None,
            "latency_samples": min(len(glass), len(wire)),
        }

    def long_list_start(self, count):
        """Click to first datagram with `count` option lines, most of them comments."""
        folder = self._session_folder(f"lines-{count}")
        lines = recipes.padded(recipes.DEFAULT, count)
        self.program.launch(folder, lines)
        receiver = decoder = None
        try:
            time.sleep(self.timing.settle)
            receiver, decoder, record = self._start_receiver(folder)
            started = self.program.start()
            first = poll_until(self.timing.long_list_start, lambda: record.first_after(started))
        finally:
            self.program.close()
            self._stop_receiver(receiver, decoder)
        return {"start_ms": None if first is None else (first - started) / 1e6,
                "timed_out_after_s": None if first else self.timing.long_list_start}

    def run(self):
        rates = self.args.rates
        results = {"runs": [], "line_counts": {}, "rates": rates,
                   "recipes": [name for name, _, _ in recipes.RECIPES],
                   "recipe_rates": {name: recipes.rate_of(lines)
                                    for name, _, lines in recipes.RECIPES},
                   "option_lines": dict([("default", recipes.DEFAULT)] +
                                        [(name, lines) for name, _, lines in recipes.RECIPES]),
                   "receivers": [{"name": r.name, "command": r.command, "decodes": r.decodes,
                                  "recipe": r.recipe, "session": f"program/{receiver_label(r)}"}
                                 for r in RECEIVERS],
                   "ffmpeg_commands": {f"{sender.name}/{report.contender_label(fps)}":
                                       sender.command
                                       for (fps, _), sender in self.ffmpegs.items()}}
        lines_of = dict((name, lines) for name, _, lines in recipes.RECIPES)
        def contender_session(sender, fps, idle):
            lines = recipes.default_at(fps) if sender is self.program or sender is self.bare \
                else None
            return (sender, report.contender_label(fps), lines, idle, LOW_DELAY_FFPLAY)

        contenders = [
            contender_session(sender, fps, sender is self.program and fps == rates[0])
            for fps in rates
            for sender in (self.program, self.bare, self.ffmpegs[fps, False],
                           self.ffmpegs[fps, True])
        ] + [(self.program, name, lines, False, LOW_DELAY_FFPLAY)
             for name, _, lines in recipes.RECIPES] + [
            (self.program, receiver_label(r), lines_of[r.recipe], False, r.watch)
            for r in RECEIVERS if r.watch]
        if self.args.only:
            contenders = [c for c in contenders
                          if any(text in f"{c[0].name}/{c[1]}" for text in self.args.only)]
        for run in range(self.args.runs):
            # Each run starts with another contender, so none always has the freshest machine.
            shift = run % len(contenders)
            order = contenders[shift:] + contenders[:shift]
            figures = {}
            for sender, label, lines, idle, watch in order:
                key = f"{sender.name}/{label}"
                print(f"run {run + 1}/{self.args.runs}: {key}", file=sys.stderr, flush=True)
                try:
                    figures[key] = self.session(sender, label, lines, idle, watch)
                except RuntimeError as failure:
                    # One failed session costs its figures, not the whole benchmark; a smoke
                    # run counts it as figures missing.
                    print(f"bench: {failure}", file=sys.stderr, flush=True)
                    figures[key] = {"error": str(failure)}
            results["runs"].append(figures)
        for count in () if self.args.only else LINE_COUNTS:
            print(f"start with {count} lines", file=sys.stderr, flush=True)
            starts = results["line_counts"][str(count)] = []
            for _ in range(self.args.line_runs):
                starts.append(self.long_list_start(count))
                if starts[-1]["start_ms"] is None:
                    break  # one start that sends nothing within the limit is answer enough
        return results

    def run_paths(self):
        """The two capture paths, each session on the one desktop while the other's content
        stands still, so that neither desktop's drawing loads the other's figures."""
        from wayland_desk import WaylandDesk
        from desk import SCREEN
        wayland = WaylandDesk(self.folder, self.args.tools, self.args.shim, SCREEN,
                              self.processes)
        paths = [
            (ProgramSender(self.args.program, self.desk, self.processes, name="x11"), self.desk),
            (ProgramSender(self.args.program, self.desk, self.processes, name="wayland",
                           session=wayland.program_environment()), wayland),
        ]
        lines_of = dict([(report.contender_label(6), recipes.default_at(6))] +
                        [(name, lines) for name, _, lines in recipes.RECIPES])
        lines_of[BUFFERED_SET] = [":live-caching=300" if line == ":live-caching=0" else line
                                  for line in lines_of["fastest start 6"]]
        sessions = [(sender, screen, label) for label in COMPARED_SETS
                    for sender, screen in paths] + [(paths[0][0], paths[0][1], BUFFERED_SET)]
        results = {"mode": "paths", "runs": [], "paths": [sender.name for sender, _ in paths],
                   "sets": COMPARED_SETS, "buffered_set": BUFFERED_SET,
                   "option_lines": {label: lines_of[label]
                                    for label in COMPARED_SETS + [BUFFERED_SET]}}
        if self.args.only:
            sessions = [session for session in sessions
                        if any(text in f"{session[0].name}/{session[2]}"
                               for text in self.args.only)]
        for run in range(self.args.runs):
            shift = run % len(sessions)
            figures = {}
            for sender, screen, label in sessions[shift:] + sessions[:shift]:
                key = f"{sender.name}/{label}"
                print(f"run {run + 1}/{self.args.runs}: {key}", file=sys.stderr, flush=True)
                for _, other in paths:
                    if other is not screen:
                        other.still()
                screen.moving()
                try:
                    figures[key] = self.session(sender, label, lines_of[label], screen=screen)
                except RuntimeError as failure:
                    print(f"bench: {failure}", file=sys.stderr, flush=True)
                    figures[key] = {"error": str(failure)}
            results["runs"].append(figures)
        return results

    def close(self):
        self.processes.stop_all()


def conditions(args):
    def first_line(command):
        try:
            return subprocess.run(command, capture_output=True, text=True).stdout.splitlines()[0]
        except (OSError, IndexError):
            return None

    with open("/etc/debian_version") as version:
        debian = version.read().strip()
    with open("/proc/loadavg") as load:
        load_average = load.read().split()[:3]
    return {
        "date": time.strftime("%Y-%m-%d %H:%M %Z"),
        "cores": os.cpu_count(),
        "cpu": next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                     if line.startswith("model name")), None),
        "system": f"Debian {debian}, Linux {platform.release()}",
        "load_average_before": load_average,
        "libvlc": first_line(["dpkg-query", "-W", "-f", "${Version}\n", "libvlc5"]),
        "ffmpeg": first_line(["ffmpeg", "-version"]),
        "screen": "Xvfb 1024x768x24, scrolling checkerboard and a sweeping bar at 25 Hz" + (
            "; headless sway 1.7 at 1024x768 (pixman), the same content in a full-screen Qt "
            "window, through xdg-desktop-portal-wlr and PipeWire" if args.wayland else ""),
        "runs": args.runs,
        "smoke": args.smoke,
    }


def enter_namespace():
    """Re-runs the benchmark in user, network and PID namespaces of its own: loopback carries
    the multicast group, nothing leaves the machine, and no process outlives the benchmark. Once
    the network is set, it runs on as an unprivileged user of a user namespace inside, which is
    the same user outside (sway refuses root)."""
    stage = os.environ.get("BENCH_IN_NAMESPACE")
    if stage == "unprivileged":
        return
    if stage == "network":
        for command in (["ip", "link", "set", "lo", "up"],
                        ["ip", "link", "set", "lo", "multicast", "on"],
                        ["ip", "route", "add", "224.0.0.0/4", "dev", "lo"]):
            subprocess.run(command, check=True)
        os.execvpe("unshare", ["unshare", f"--map-user={UNPRIVILEGED}",
                               f"--map-group={UNPRIVILEGED}", sys.executable, *sys.argv],
                   dict(os.environ, BENCH_IN_NAMESPACE="unprivileged"))
    environment = dict(os.environ, BENCH_IN_NAMESPACE="network")
    # Replaced by unshare, so that whoever ends this process ends the namespace with it.
    os.execvpe("unshare", ["unshare", "--user", "--map-root-user", "--net", "--pid", "--fork",
                           "--kill-child", "--mount-proc", sys.executable, *sys.argv], environment)


def private_home(folder):
    """Home and XDG folders of the benchmark's own, for everything it starts (PipeWire and
    WirePlumber keep state there); the real home is the same user's outside the namespace."""
    home = os.path.join(folder, "home")
    os.environ["HOME"] = home
    for variable, below in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                            ("XDG_STATE_HOME", ".local/state"), ("XDG_CACHE_HOME", ".cache")):
        os.environ[variable] = os.path.join(home, below)
        os.makedirs(os.environ[variable])


def check_tools(args):
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    for path in [args.program, args.datagram_receiver] + [
            os.path.join(args.tools, tool)
            for tool in ("bare_sender", "screen_motion", "bench_receiver", "vlc_watcher")]:
        if not os.access(path, os.X_OK):
            missing.append(path)
    if args.wayland:
        from wayland_desk import REQUIRED_TOOLS as WAYLAND_TOOLS
        missing += [tool for tool in WAYLAND_TOOLS if shutil.which(tool) is None]
        wayland_motion = os.path.join(args.tools, "wayland_motion")
        missing += [path for path in (wayland_motion,) if not os.access(path, os.X_OK)]
        if not os.path.exists("/dev/dri") and not os.path.exists(args.shim):
            missing.append(args.shim)
    clicker = os.path.join(os.path.dirname(HERE), "tests/e2e/xtest_clicks.py")
    if not os.path.exists(clicker):
        missing.append(clicker)
    try:
        import Xlib  # noqa: F401
    except ImportError:
        missing.append("python3-xlib")
    if missing:
        sys.exit("bench: missing " + ", ".join(missing) +
                 " (scripts/install-deps.sh test installs the tools; build the targets first)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", help="the built bfdeskcast")
    parser.add_argument("--tools",
                        help="the folder with the benchmark's tools (bare_sender and the others)")
    parser.add_argument("--out", required=True, help="where results and logs go")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--line-runs", type=int, default=3,
                        help="starts measured for each length of the option list")
    parser.add_argument("--rates", type=lambda text: [int(n) for n in text.split(",")],
                        help="pictures a second the default lines and ffmpeg are measured at "
                             "(default 6,12,25; 6 for --smoke); the recipes keep their own")
    parser.add_argument("--only", metavar="TEXT[,TEXT...]", type=lambda text: text.split(","),
                        help="measure only the sessions whose name (such as "
                             "'program/lowest latency 12', or 'wayland/default@6' with --wayland) "
                             "holds one of the texts, and no long option lists")
    parser.add_argument("--smoke", action="store_true",
                        help="one short run; fails unless every figure is produced")
    parser.add_argument("--wayland", action="store_true",
                        help="compare the X11 and the Wayland capture paths instead")
    parser.add_argument("--datagram-receiver",
                        help="the test suite's datagram_receiver (default: beside the tools' "
                             "build folder)")
    parser.add_argument("--shim", help="the test suite's xdpw_shm_shim.so, for a machine without "
                                       "a GPU (default: beside the tools' build folder)")
    parser.add_argument("--merge", nargs="+", metavar="FOLDER",
                        help="measure nothing: write to --out the tables of the results in the "
                             "FOLDERs (their --out), benchmarks run side by side with --only")
    parser.add_argument("--watchdog", type=int,
                        help="seconds after which the benchmark gives up (default: by runs)")
    args = parser.parse_args()
    if args.merge:
        os.makedirs(args.out, exist_ok=True)
        finish(args, merged(args.merge))
        return
    if not args.program or not args.tools:
        parser.error("--program and --tools are needed to measure")
    if args.smoke:
        args.runs, args.line_runs = 1, 1
    if args.rates is None:
        args.rates = [recipes.RATES[0]] if args.smoke else list(recipes.RATES)
    if args.watchdog is None and args.wayland:
        sessions = 2 * len(COMPARED_SETS) + 1
        args.watchdog = 200 + (60 if args.smoke else 70 * args.runs) * sessions
    if args.watchdog is None:
        sessions = 4 * len(args.rates) + len(recipes.RECIPES) + len(RECEIVERS)
        args.watchdog = (200 + 25 * sessions if args.smoke
                         else 600 + 40 * sessions * args.runs + 400 * args.line_runs)
    if args.shim is None:
        args.shim = os.path.join(os.path.dirname(args.tools), "tests/e2e/wayland/xdpw_shm_shim.so")
    if args.datagram_receiver is None:
        args.datagram_receiver = os.path.join(os.path.dirname(args.tools),
                                              "tests/e2e/datagram_receiver")
    args.program, args.tools, args.out, args.shim, args.datagram_receiver = (
        os.path.abspath(p) for p in (args.program, args.tools, args.out, args.shim,
                                     args.datagram_receiver))
    check_tools(args)
    enter_namespace()

    signal.signal(signal.SIGALRM, on_watchdog)
    signal.alarm(args.watchdog)
    os.makedirs(args.out, exist_ok=True)
    results = {"conditions": conditions(args)}
    folder = tempfile.mkdtemp(prefix="bfdeskcast-bench.")
    private_home(folder)
    bench = None
    try:
        bench = Bench(args, folder)
        results.update(bench.run_paths() if args.wayland else bench.run())
        results["live_decoder_command"] = LiveDecoder.command()
    finally:
        if bench:
            bench.close()
        logs = os.path.join(args.out, "logs")
        shutil.rmtree(logs, ignore_errors=True)
        # Not the folders that hold sockets, nor the program's copies.
        shutil.copytree(folder, logs, ignore=shutil.ignore_patterns(
            "*.bin", "app", "home", "runtime", "wayland-runtime"))
        shutil.rmtree(folder, ignore_errors=True)

    if args.wayland:
        finish_paths(args, results)
        return
    finish(args, results)


def merged(folders):
    """The results of benchmarks that ran side by side, each on a part of the sessions (--only),
    as one: run N of each part is run N of the whole."""
    parts = []
    for folder in folders:
        with open(os.path.join(folder, "results.json")) as part:
            parts.append(json.load(part))
    results = parts[0]
    for part in parts[1:]:
        for run, more in zip(results["runs"], part["runs"]):
            run.update(more)
        results["line_counts"].update(part["line_counts"])
    results["conditions"]["side_by_side_parts"] = len(parts)
    return results


def finish(args, results):
    report.add_floor_distances(results)
    results["summary"] = report.summarise(results)
    with open(os.path.join(args.out, "results.json"), "w") as out:
        json.dump(results, out, indent=1)
    markdown = report.markdown(results)
    with open(os.path.join(args.out, "results.md"), "w") as out:
        out.write(markdown)
    print(markdown)
    if args.smoke:
        missing = report.missing_figures(results)
        if missing:
            sys.exit("bench: figures not produced: " + ", ".join(missing))
        print("bench smoke run: every figure produced", file=sys.stderr)


def finish_paths(args, results):
    results["summary"] = paths_report.summarise(results)
    with open(os.path.join(args.out, "results.json"), "w") as out:
        json.dump(results, out, indent=1)
    markdown = paths_report.markdown(results)
    with open(os.path.join(args.out, "results.md"), "w") as out:
        out.write(markdown)
    print(markdown)
    if args.smoke:
        missing = paths_report.missing_figures(results)
        if missing:
            sys.exit("bench: figures not produced: " + ", ".join(missing))
        print("bench smoke run: every figure produced", file=sys.stderr)


if __name__ == "__main__":
    main()
