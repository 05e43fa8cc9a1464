"""The release a Windows user downloads: the ZIP that `cpack` makes in the build folder."""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from winsession import built


def make_release(folder):
    """Runs cpack for the build into `folder`; returns the path of the ZIP it made."""
    subprocess.run([os.environ["CPACK"], "--config",
                    str(Path(built("BFDESKCAST_BUILD")) / "CPackConfig.cmake"), "-B", str(folder)],
                   check=True, capture_output=True, timeout=120)
    return Path(folder) / f"BFDeskcast-{os.environ['BFDESKCAST_VERSION']}-win64.zip"


class ReleaseTest(unittest.TestCase):
    def test_zip_holds_the_program_its_readme_and_licences(self):
        with tempfile.TemporaryDirectory() as folder:
            release = make_release(folder)
            top = release.stem + "/"
            with zipfile.ZipFile(release) as archive:
                files = {name[len(top):] for name in archive.namelist()
                         if not name.endswith("/")}
                self.assertEqual(files, {"BFDeskcast.exe", "README.txt",
                                         "licenses/BFDeskcast.txt", "licenses/mingw-w64.txt",
                                         "licenses/gcc-runtime.txt"})
                self.assertEqual(archive.read(top + "BFDeskcast.exe"),
                                 Path(built("BFDESKCAST_EXE")).read_bytes())
                readme = archive.read(top + "README.txt")
                licences = [archive.read(top + name) for name in files if "licenses/" in name]

        # Windows line ends throughout, so Notepad on any Windows shows the texts right.
        for text in [readme, *licences]:
            self.assertNotRegex(text, rb"(?<!\r)\n")
        self.assertTrue(readme.startswith(f"BFDeskcast {os.environ['BFDESKCAST_VERSION']} "
                                          .encode()))
        for needed in (b"libvlc.dll", b"libvlccore.dll", b"plugins", b"cfg.ini",
                       b"udp://@225.10.10.5:5000", b"shell:startup"):
            self.assertIn(needed, readme)
        self.assertTrue(any(b"GCC RUNTIME LIBRARY EXCEPTION" in text for text in licences))
        self.assertTrue(any(b"winpthreads" in text for text in licences))
        self.assertTrue(any(b"Brightfold" in text for text in licences))

    def test_unpacked_release_broadcasts_on_real_libvlc(self):
        # What a user unpacks is what broadcasts: the real-libvlc run of clicks and Exit, with
        # the program taken from the unpacked folder.
        with tempfile.TemporaryDirectory() as folder:
            release = make_release(folder)
            with zipfile.ZipFile(release) as archive:
                archive.extractall(folder)
            run = subprocess.run(
                [sys.executable, "-m", "unittest", "test_real_libvlc.RealLibVlcTest."
                 "test_clicks_broadcast_stop_and_broadcast_again_and_exit_lets_libvlc_go_in_order"],
                env={**os.environ, "BFDESKCAST_PROGRAM_FOLDER": str(Path(folder) / release.stem)},
                capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr[-3000:])


if __name__ == "__main__":
    unittest.main()
