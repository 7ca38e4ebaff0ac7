#!/usr/bin/env python3
"""The Windows packages: CPack makes the NSIS installer and the zip; the zip
holds the single Tessaroo.exe, which needs no DLL but the system's; the installer
installs silently under Wine (program, uninstaller, Start-menu entry), the
installed game starts, and the uninstaller removes it all again.

Usage: windows_package_test.py build | WindowsPackageTest | InstalledGameTest
Environment: TESSAROO_BUILD_DIR (the Windows build), TESSAROO_PACKAGE_DIR (where
the packages go), CPACK_COMMAND, TESSAROO_WINE (runs a Windows program),
TESSAROO_VERSION; InstalledGameTest needs an X server with a window manager."""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from needs import skip_without  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import close_until_ended, find_window, wait_for  # noqa: E402

BUILD = os.environ.get("TESSAROO_BUILD_DIR", "")
PACKAGES = os.environ.get("TESSAROO_PACKAGE_DIR", "")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
WINE = os.environ.get("TESSAROO_WINE", "")
VERSION = os.environ.get("TESSAROO_VERSION", "")
OBJDUMP = "x86_64-w64-mingw32-objdump"
# Wine's own builds of the system's DLLs: a DLL the game imports must be one of them.
SYSTEM_DLLS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
MAIN_TITLE = "Tessaroo by www.corvenna.example"


def package(suffix):
    version = VERSION if VERSION.count(".") >= 2 else VERSION + ".0"
    return os.path.join(PACKAGES, f"Tessaroo-{version}-win64.{suffix}")


def wine_prefix():
    """The Wine prefix the wrapper runs programs in."""
    return subprocess.run([WINE, "--prefix"], capture_output=True, text=True,
                          check=True).stdout.strip()


def wine(*arguments, timeout=120):
    """Runs a Windows program to its end: its exit code and what it printed. The
    output goes to a file, not a pipe, since programs that Wine starts for it
    (its desktop, its services) keep the pipe open after it has ended."""
    with tempfile.TemporaryFile(mode="w+") as output:
        code = subprocess.run([WINE, *arguments], stdout=output, stderr=output,
                              timeout=timeout).returncode
        output.seek(0)
        return code, output.read()[-2000:]


def build():
    """Makes the installer and the zip from the build."""
    os.makedirs(PACKAGES, exist_ok=True)
    for old in glob.glob(os.path.join(PACKAGES, "Tessaroo-*")):
        if os.path.isfile(old):
            os.remove(old)
    result = subprocess.run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                             "-B", PACKAGES], capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stdout, result.stderr)
        return 1
    return 0


class WindowsPackageTest(unittest.TestCase):

    def test_zip_holds_the_single_exe(self):
        with zipfile.ZipFile(package("zip")) as archive:
            self.assertEqual(archive.namelist(), ["Tessaroo.exe"])
            exe = archive.read("Tessaroo.exe")
        self.assertEqual(exe[:2], b"MZ")

    def test_exe_imports_only_the_systems_dlls(self):
        with tempfile.TemporaryDirectory() as folder:
            with zipfile.ZipFile(package("zip")) as archive:
                exe = archive.extract("Tessaroo.exe", folder)
            dump = subprocess.run([OBJDUMP, "-p", exe], capture_output=True, text=True,
                                  check=True).stdout
        imported = sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)})
        self.assertIn("kernel32.dll", imported)
        system = {name.lower() for name in os.listdir(SYSTEM_DLLS)}
        self.assertEqual([name for name in imported if name not in system], [],
                         "DLLs that Windows does not bring: " + ", ".join(imported))
        self.assertRegex(dump, r"Subsystem\s+00000002", "not a windowed (GUI) program")


class InstalledGameTest(unittest.TestCase):
    """Installs, starts and removes the game in the Wine prefix, as a player's
    first and last steps on Windows."""

    def drive_c(self, *parts):
        return os.path.join(wine_prefix(), "drive_c", *parts)

    def test_install_start_uninstall(self):
        folder = self.drive_c("Program Files", "Tessaroo")
        start_menu = self.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                                  "Tessaroo")
        code, output = wine(package("exe"), "/S")
        self.assertEqual(code, 0, output)
        self.assertTrue(os.path.isfile(os.path.join(folder, "Tessaroo.exe")))
        self.assertTrue(os.path.isfile(os.path.join(folder, "Uninstall.exe")))
        self.assertIn("Tessaroo.lnk", os.listdir(start_menu))

        with tempfile.TemporaryFile(mode="w+") as errors:
            game = subprocess.Popen([WINE, r"C:\Program Files\Tessaroo\Tessaroo.exe"],
                                    stdout=subprocess.DEVNULL, stderr=errors)
            try:
                window = find_window(MAIN_TITLE, timeout=30)
                self.assertIsNotNone(window, "the installed game shows no window")
                code = close_until_ended(game, window, timeout=60)
                errors.seek(0)
                self.assertEqual(code, 0, errors.read()[-2000:])
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()

        # The uninstaller copies itself away and runs from there: wait for its work.
        code, output = wine(r"C:\Program Files\Tessaroo\Uninstall.exe", "/S")
        self.assertEqual(code, 0, output)
        wait_for(lambda: not (os.path.exists(folder) or os.path.exists(start_menu)), 30)
        self.assertFalse(os.path.exists(folder), "the uninstaller left the program's folder")
        self.assertFalse(os.path.exists(start_menu), "the uninstaller left the Start-menu entry")


if __name__ == "__main__":
    if sys.argv[1:] == ["build"]:
        skip_without(CPACK, "makensis")
        sys.exit(build())
    skip_without(OBJDUMP, WINE, "xdotool", display=sys.argv[1:2] == ["InstalledGameTest"])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
