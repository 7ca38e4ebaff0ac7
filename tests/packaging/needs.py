"""Skipping a test whose tools are not installed, as CTest understands it."""
import os
import shutil
import sys

# The exit code CTest counts as a skip (SKIP_RETURN_CODE): what this needs is not here.
SKIPPED = 77


def skip_without(*programs, display=False):
    """Exits as skipped when a program it runs, or an X display, is missing; as
    failed where skips are forbidden (TESSAROO_NO_SKIPS, set by the test
    command, which installs every tool first)."""
    missing = [p for p in programs if shutil.which(p) is None]
    if display and not os.environ.get("DISPLAY"):
        missing.append("an X server (run inside tools/x-session.sh)")
    if missing:
        if os.environ.get("TESSAROO_NO_SKIPS"):
            sys.exit("failed: missing " + ", ".join(missing))
        print("skipped: needs " + ", ".join(missing))
        sys.exit(SKIPPED)
