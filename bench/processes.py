"""Processes the benchmark starts, and what the kernel says about them."""
import os
import select
import signal
import subprocess
import threading
import time


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def poll_until(seconds, probe, step=0.05):
    """Calls probe until it returns something true, for at most `seconds`; returns that or None."""
    deadline = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


class Processes:
    """Every process the benchmark started, ended last-started-first."""

    def __init__(self, log_folder):
        self.log_folder = log_folder
        self.running = []

    def start(self, name, command, **options):
        options.setdefault("stdin", subprocess.DEVNULL)
        log = open(os.path.join(self.log_folder, name + ".log"), "ab")
        options.setdefault("stdout", log)
        options.setdefault("stderr", log)
        process = subprocess.Popen(command, **options)
        log.close()
        self.running.append(process)
        return process

    def stop(self, process, seconds=5):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(seconds)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if process in self.running:
            self.running.remove(process)

    def stop_all(self):
        for process in reversed(list(self.running)):
            self.stop(process)


class ExitWatch:
    """Notes the moment a child process ends, from a thread already waiting on its pidfd."""

    def __init__(self, process):
        self.process = process
        self.gone_ns = None
        self._pidfd = os.pidfd_open(process.pid)
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        select.select([self._pidfd], [], [])
        self.gone_ns = now_ns()
        os.close(self._pidfd)

    def wait(self, seconds):
        self._thread.join(seconds)
        return self.gone_ns


class Usage:
    """CPU time, memory and context switches of a running process, from /proc."""

    TICK = os.sysconf("SC_CLK_TCK")

    def __init__(self, pid):
        self.pid = pid

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        # utime and stime, fields 14 and 15 of the whole line; counted here after the name.
        return (int(fields[11]) + int(fields[12])) / self.TICK

    def _status(self, key, task=""):
        with open(f"/proc/{self.pid}{task}/status") as status:
            for line in status:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
        return 0

    def rss_mib(self):
        return self._status("VmRSS") / 1024

    def peak_rss_mib(self):
        return self._status("VmHWM") / 1024

    def context_switches(self):
        """Voluntary and involuntary switches of every thread: each is one wake-up or more."""
        total = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            try:
                total += self._status("voluntary_ctxt_switches", f"/task/{task}")
                total += self._status("nonvoluntary_ctxt_switches", f"/task/{task}")
            except FileNotFoundError:
                pass
        return total


def with_descendants(pids):
    """The processes and every process below them (such as those a bus daemon starts)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, pending = set(), list(pids)
    while pending:
        pid = pending.pop()
        if pid not in found:
            found.add(pid)
            pending.extend(children.get(pid, []))
    return found


class GroupUsage:
    """CPU time of a set of processes and their descendants over a window: those that end
    within it lose what they used in it; those that start within it count whole."""

    def __init__(self, pids):
        self.pids = list(pids)
        self.began = self._times()

    def _times(self):
        times = {}
        for pid in with_descendants(self.pids):
            try:
                times[pid] = Usage(pid).cpu_seconds()
            except (FileNotFoundError, ProcessLookupError):
                pass
        return times

    def cpu_seconds(self):
        """CPU seconds since the start of the window."""
        return sum(cpu - self.began.get(pid, 0.0) for pid, cpu in self._times().items())
