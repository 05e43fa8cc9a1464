"""BFDeskcast.exe as a file: what a user copies into a folder of their own."""

import os
import re
import subprocess
import unittest

from winsession import built

# Part of every Windows installation; anything else would have to be shipped beside the program.
SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
               "ole32.dll", "shell32.dll", "user32.dll"}


def tool(variable):
    return os.environ[variable]


class ExecutableTest(unittest.TestCase):
    def test_needs_no_dll_beside_it(self):
        headers = subprocess.run([tool("OBJDUMP"), "-p", str(built("BFDESKCAST_EXE"))],
                                 capture_output=True, text=True, check=True).stdout
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertIn("kernel32.dll", imported)
        self.assertLessEqual(imported, SYSTEM_DLLS)

    def test_carries_its_icon_and_manifest(self):
        resources = subprocess.run([tool("WINDRES"), "-i", str(built("BFDESKCAST_EXE")), "-O",
                                    "rc"], capture_output=True, text=True, check=True).stdout
        group = resources[resources.index('"MAINICON" 14'):]
        group = group[:group.index("END")]
        # (width, height, bits per pixel) of each picture, the sizes as octal escapes.
        pictures = {(int(w, 8), int(h, 8), int(bits)) for w, h, bits in
                    re.findall(r'"\\(\d{3})\\(\d{3})\\000\\000", 1, (\d+)', group)}
        self.assertEqual(pictures, {(32, 32, 32), (16, 16, 32)})

        manifest = "".join(re.findall(r'^\s*"(.*)\\n"', resources, re.MULTILINE))
        self.assertRegex(manifest, r'name=""Microsoft\.Windows\.Common-Controls"" '
                                   r'version=""6\.0\.0\.0""')
        self.assertIn('level=""asInvoker"" uiAccess=""false""', manifest)


if __name__ == "__main__":
    unittest.main()
