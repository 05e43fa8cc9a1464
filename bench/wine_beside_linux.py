#!/usr/bin/python3
"""Click to first datagram and Exit to process gone: BFDeskcast.exe under Wine on the host's real
libvlc through the test bridge, beside the Linux program, on the same machine, run by run in turn,
each on a fresh Xvfb with trayer and the default option lines. Prints every run and the medians.

    bench/wine_beside_linux.py --win-build build-win --linux-program build-linux/bfdeskcast

Runs in a network namespace of its own, where the multicast group is routed over loopback.
The clicks are xdotool's, timed from just before it starts, alike for both programs.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "tests/win32"), str(ROOT / "cmake")]

import multicast  # noqa: E402
from winsession import Desktop, Session, wait_until  # noqa: E402

# Long enough for either tray menu to be open before its access key is pressed.
MENU_OPENS = 1.5


def click_to_first_datagram(desktop, icon):
    x, y, width, height = icon
    with multicast.joined() as receiver:
        receiver.settimeout(60)
        clicked = time.monotonic()
        desktop.x("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        receiver.recv(65536)
        return time.monotonic() - clicked


def exit_to_gone(desktop, icon, process):
    x, y, width, height = icon
    desktop.x("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "3")
    time.sleep(MENU_OPENS)
    chosen = time.monotonic()
    desktop.x("xdotool", "key", "e")
    code = process.wait(timeout=60)
    gone = time.monotonic() - chosen
    if code != 0:
        raise RuntimeError(f"the program ended with code {code}")
    return gone


def windows_run():
    with Session(libvlc="bridge") as session:
        process = session.start_with_tray_icon()
        icon = session.tray_icon()
        # The icon is there before the program has drawn into it.
        session.wait_tray_picture(0)
        started = click_to_first_datagram(session.desktop, icon)
        time.sleep(2)
        return started, exit_to_gone(session.desktop, icon, process)


def linux_run(program):
    with tempfile.TemporaryDirectory(prefix="bfdeskcast-bench-") as folder:
        folder = Path(folder)
        (folder / "app").mkdir()
        shutil.copy(program, folder / "app/BFDeskcast")
        runtime = folder / "runtime"
        runtime.mkdir(mode=0o700)
        desktop = Desktop(folder)
        try:
            env = {key: value for key, value in os.environ.items()
                   if key not in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")}
            env.update(DISPLAY=desktop.display, XDG_RUNTIME_DIR=str(runtime),
                       QT_QPA_PLATFORM="xcb")
            process = subprocess.Popen([str(folder / "app/BFDeskcast")], cwd=folder, env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                icon = wait_until(lambda: desktop.tray_icons(name="BFDeskcast"),
                                  "the Linux program's tray icon", 30)[0]
                time.sleep(1)
                started = click_to_first_datagram(desktop, icon)
                time.sleep(2)
                return started, exit_to_gone(desktop, icon, process)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
        finally:
            desktop.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--win-build", type=Path, default=ROOT / "build-win")
    parser.add_argument("--linux-program", type=Path, default=ROOT / "build/bfdeskcast")
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    if not os.environ.get("BENCH_IN_NAMESPACE"):
        os.execvpe("unshare", ["unshare", "-rn", sys.executable, *sys.argv],
                   dict(os.environ, BENCH_IN_NAMESPACE="1"))
    multicast.route_over_loopback()
    build = arguments.win_build.resolve()
    os.environ.update(BFDESKCAST_EXE=str(build / "BFDeskcast.exe"),
                      WINE_PROBE_EXE=str(build / "tests/win32/wine_probe.exe"),
                      LIBVLC_BRIDGE_DLL=str(build / "tests/win32/bridge/libvlc.dll"),
                      BFDESKCAST_BUILD=str(build), BFDESKCAST_RES=str(ROOT / "res"))

    figures = {"Windows under Wine": [], "Linux": []}
    for run in range(arguments.runs):
        for name, measure in (("Windows under Wine", windows_run),
                              ("Linux", lambda: linux_run(arguments.linux_program))):
            started, gone = measure()
            figures[name].append((started, gone))
            print(f"run {run + 1} {name}: click to first datagram {started * 1000:.0f} ms, "
                  f"Exit to process gone {gone * 1000:.0f} ms", flush=True)
    print(f"\nmedians of {arguments.runs} runs (min-max), ms: click to first datagram, "
          "Exit to process gone")
    for name, runs in figures.items():
        print(f"{name:<20}", *(summary([run[figure] for run in runs]) for figure in (0, 1)))


def summary(seconds):
    return (f"{statistics.median(seconds) * 1000:>6.0f} "
            f"({min(seconds) * 1000:.0f}-{max(seconds) * 1000:.0f})")


if __name__ == "__main__":
    main()
