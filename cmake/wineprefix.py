"""Wine prefixes for the Windows build's tests.

Each build tree makes one template prefix with `wineboot -i` (about ten seconds) the first time a
test needs it; every test run then gets a fresh prefix of its own, cloned from the template, so
that no run sees the named objects, windows or files of another, and ends it with `wineserver -k`.
"""

import contextlib
import fcntl
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

# Wine never writes these once the prefix is made, and they are nearly all of its 700 MB: a clone
# hard-links them and copies the rest (the registry, .ini files).
_READ_ONLY_SUFFIXES = {
    ".dll", ".exe", ".drv", ".sys", ".acm", ".ocx", ".cpl", ".tlb", ".ax", ".ds", ".nls",
    ".msstyles", ".com",
}

_BOOT_TIMEOUT = 180


def wine_environment(prefix, display=None):
    """The environment for Wine in `prefix`: quiet, no offer to download Mono or Gecko, and the
    locale of a US-English Windows, whose ANSI code page is Windows-1252, whatever the host's."""
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key != "DISPLAY"}
    env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               LANG="C.UTF-8")
    if display:
        env["DISPLAY"] = display
    return env


def build_root(start):
    """The build tree that holds `start`: the nearest folder upwards with a CMakeCache.txt."""
    for folder in [Path(start).resolve(), *Path(start).resolve().parents]:
        if (folder / "CMakeCache.txt").is_file():
            return folder
    raise RuntimeError(f"{start} is not inside a CMake build tree")


def _template(build):
    template = build / "wine-template"
    with open(build / "wine-template.lock", "w") as lock:
        # Tests running side by side wait here for the one that makes it.
        fcntl.flock(lock, fcntl.LOCK_EX)
        if (template / ".complete").exists():
            return template
        shutil.rmtree(template, ignore_errors=True)
        making = Path(tempfile.mkdtemp(prefix="wine-template-", dir=build))
        try:
            env = wine_environment(making)
            subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=_BOOT_TIMEOUT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=_BOOT_TIMEOUT)
            (making / ".complete").touch()
            making.rename(template)
        finally:
            shutil.rmtree(making, ignore_errors=True)
    return template


def _clone(template, target):
    def link_or_copy(source, destination):
        if Path(source).suffix.lower() in _READ_ONLY_SUFFIXES:
            os.link(source, destination)
        else:
            shutil.copy2(source, destination)

    shutil.copytree(template, target, symlinks=True, copy_function=link_or_copy,
                    dirs_exist_ok=True)


@contextlib.contextmanager
def fresh_prefix(build):
    """A new Wine prefix for one test run, removed with everything Wine started in it."""
    template = _template(Path(build))
    runs = Path(build) / "wine-runs"
    runs.mkdir(exist_ok=True)
    prefix = Path(tempfile.mkdtemp(prefix="run-", dir=runs))
    try:
        _clone(template, prefix)
        yield prefix
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_environment(prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wine_environment(prefix), timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(prefix, ignore_errors=True)
