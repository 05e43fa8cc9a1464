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

    def test_carries_its_icons_manifest_and_version(self):
        resources = subprocess.run([tool("WINDRES"), "-i", str(built("BFDESKCAST_EXE")), "-O",
                                    "rc"], capture_output=True, text=True, check=True).stdout
        # Each icon drawn at every size a scaled screen asks for, from 100 % to 200 %, and for
        # Explorer's large icons.
        for name in ('"MAINICON"', "101", "102", "103"):
            group = resources[resources.index(f"{name} 14"):]
            group = group[:group.index("END")]
            # (width, height, bits per pixel) of each picture, the sizes as octal escapes.
            pictures = {(int(w, 8), int(h, 8), int(bits)) for w, h, bits in
                        re.findall(r'"\\(\d{3})\\(\d{3})\\000\\000", 1, (\d+)', group)}
            self.assertEqual(pictures, {(size, size, 32) for size in (16, 20, 24, 32, 48)}, name)

        manifest = "".join(re.findall(r'^\s*"(.*)\\n"', resources, re.MULTILINE))
        self.assertRegex(manifest, r'name=""Microsoft\.Windows\.Common-Controls"" '
                                   r'version=""6\.0\.0\.0""')
        self.assertIn('level=""asInvoker"" uiAccess=""false""', manifest)
        self.assertIn(">PerMonitorV2, PerMonitor</dpiAwareness>", manifest)
        self.assertIn(">true/pm</dpiAware>", manifest)
        # Windows 10 and 11.
        self.assertIn('<supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>', manifest)

        version = os.environ["BFDESKCAST_VERSION"]
        four = (version.split(".") + ["0"] * 4)[:4]
        self.assertIn(f" FILEVERSION {', '.join(four)}\n", resources)
        self.assertIn(f'version=""{".".join(four)}""', manifest)
        for key, value in [("CompanyName", "Brightfold"), ("ProductName", "BFDeskcast"),
                           ("FileVersion", version), ("ProductVersion", version),
                           ("OriginalFilename", "BFDeskcast.exe")]:
            self.assertIn(f'VALUE "{key}", "{value}"', resources)

if __name__ == "__main__":
    unittest.main()
