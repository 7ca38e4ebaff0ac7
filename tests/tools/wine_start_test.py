#!/usr/bin/env python3
"""The Wine wrapper's start when it cannot succeed: it fails with exit code 1
and says on standard error which step failed and why, with Wine's own words
where Wine said something, instead of failing without a word.

Environment: TESSAROO_WINE (tools/windows/wine.sh). Needs no X server: each
case fails before a program would show a window."""
import os
import subprocess
import sys
import tempfile
import unittest

WINE = os.environ.get("TESSAROO_WINE", "")


def start_in(prefix):
    """Runs the wrapper's start alone in the given prefix: exit code and standard error."""
    result = subprocess.run([WINE, "--ready"], capture_output=True, text=True, timeout=300,
                            env=dict(os.environ, TESSAROO_WINEPREFIX=prefix))
    return result.returncode, result.stderr


def someone_elses_folder(path):
    """A folder this user may not make a prefix in: another user's (as root,
    who may write anywhere), else one without write permission."""
    os.mkdir(path)
    if os.getuid() == 0:
        os.chown(path, 65534, 65534)  # nobody
    else:
        os.chmod(path, 0o555)
    return path


class BrokenStartTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.addCleanup(os.chmod, self.folder.name, 0o755)

    def path(self, *parts):
        return os.path.join(self.folder.name, *parts)

    def test_each_failure_names_its_cause(self):
        not_a_folder = self.path("plain-file")
        open(not_a_folder, "w").close()
        foreign = self.path("foreign")
        os.makedirs(os.path.join(foreign, "letters"))
        cases = [
            # (what is wrong, prefix, what standard error must say)
            ("a prefix folder Wine refuses",
             os.path.join(someone_elses_folder(self.path("theirs")), "wine"),
             ["making the Wine prefix", "failed 3 times", "wine.log", "not owned by you"]
             if os.getuid() == 0 else ["cannot write in"]),
            ("a parent that is no folder", os.path.join(not_a_folder, "wine"),
             ["cannot make the folder " + not_a_folder]),
            ("a folder that is no prefix of ours", foreign,
             ["is no unfinished Wine prefix", "letters"]),
        ]
        for what, prefix, said in cases:
            with self.subTest(what):
                code, errors = start_in(prefix)
                self.assertEqual(code, 1, errors)
                for words in said:
                    self.assertIn(words, errors)
        self.assertTrue(os.path.isdir(os.path.join(foreign, "letters")), "a folder not ours was removed")


if __name__ == "__main__":
    if not WINE:
        if os.environ.get("TESSAROO_NO_SKIPS"):
            sys.exit("failed: no TESSAROO_WINE")
        print("skipped: needs TESSAROO_WINE")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], "-v"])
