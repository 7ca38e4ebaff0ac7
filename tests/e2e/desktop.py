"""The end-to-end tests' eyes and hands on an X server: screenshots, windows,
the mouse and keyboard through xdotool, and the programs under test. In a
Wayland session (WAYLAND_DISPLAY set, as tools/wayland-session.sh does) the
same names do the same with the compositor's tools (wayland_desktop.py)."""
import contextlib
import ctypes
import os
import queue
import re
import subprocess
import tempfile
import threading
import time

XDOTOOL_TIMEOUT = 10
# The Windows build is played under Wine: this runs a Windows program.
WINE = os.environ.get("TESSAROO_WINE", "")
WAYLAND = bool(os.environ.get("WAYLAND_DISPLAY"))

# Processes that a program under test leaves behind (a browser opener, a bus
# daemon, a program that forked away) come back to this process as their
# parent, so that they can be found after the program has ended.
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


class Picture:
    """RGB rows as ImageMagick writes them: a screenshot, or a picture file decoded."""

    def __init__(self, command):
        ppm = subprocess.run(command, check=True, capture_output=True).stdout
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        self.width, self.height = int(fields.group(1)), int(fields.group(2))
        self.data = ppm[fields.end():]

    @classmethod
    def of_file(cls, path):
        return cls(["convert", path, "-depth", "8", "ppm:-"])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def mean(self, x, y, width, height, step=2):
        """The mean colour of a rectangle, sampled every step-th pixel."""
        total, count = [0, 0, 0], 0
        for yy in range(y, y + height, step):
            for xx in range(x, x + width, step):
                p = self.pixel(xx, yy)
                for c in range(3):
                    total[c] += p[c]
                count += 1
        return tuple(t / count for t in total)


def shot_command(window="root"):
    return ["import", "-window", window, "-depth", "8", "ppm:-"]


class Shot(Picture):
    """A screenshot of the whole screen, or of one window, in device pixels."""

    def __init__(self, window="root"):
        super().__init__(shot_command(window))


def close_to(a, b, tolerance=12):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def wait_for(condition, timeout, interval=0.05):
    """The condition's first true result within the time, else its last result."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(interval)
    return condition()


def xdotool(*arguments):
    try:
        return subprocess.run(["xdotool", *map(str, arguments)], capture_output=True,
                              text=True, timeout=XDOTOOL_TIMEOUT).stdout.strip()
    except subprocess.TimeoutExpired:
        return ""


def find_window(title, timeout=10):
    """The id of a visible window whose title matches exactly."""
    pattern = "^" + re.escape(title) + "$"
    found = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", pattern), timeout)
    return found.split()[0] if found else None


def active_window():
    """The id of the window that takes the keys, as the window manager says."""
    return xdotool("getactivewindow")


def find_active_window(title, timeout=10):
    """As find_window, once that window is also the active one: keys typed
    before then would go to another window."""
    window = find_window(title, timeout)
    if window and wait_for(lambda: active_window() == window, timeout):
        return window
    return None


def shown(window):
    """Waits until a window the program has opened shows on the screen: on X11
    it does by the time the window is listed (the game paints a window before
    it goes on)."""
    return True


def window_name(window):
    return xdotool("getwindowname", window)


def window_class(window):
    """The class part of a window's WM_CLASS."""
    output = subprocess.run(["xprop", "-id", window, "WM_CLASS"], capture_output=True,
                            text=True).stdout
    names = re.findall(r'"([^"]*)"', output)
    return names[-1] if names else None


def windows_of(pid):
    """The visible top-level windows of a process."""
    return xdotool("search", "--onlyvisible", "--pid", pid).split()


def window_gone(title, timeout):
    pattern = "^" + re.escape(title) + "$"
    return wait_for(lambda: not xdotool("search", "--onlyvisible", "--name", pattern), timeout)


def client_geometry(window):
    """(x, y, width, height) of a window's client area on the screen."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
            value("Width"), value("Height"))


def frame_extents(window):
    """(left, right, top, bottom) that the window manager adds around the client."""
    out = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"],
                         capture_output=True, text=True).stdout
    numbers = re.findall(r"\d+", out.split("=")[-1]) if "=" in out else []
    return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)


def listed_by_taskbar(window, environment=None):
    """Whether taskbars and window switchers list the window: the window manager
    manages it (the root's _NET_CLIENT_LIST holds it) and it does not ask to be
    left out (_NET_WM_STATE_SKIP_TASKBAR); under Wine, also its Windows style,
    read in the Wine of the program's environment (its prefix and DPI)."""
    clients = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"],
                             capture_output=True, text=True).stdout
    state = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"],
                           capture_output=True, text=True).stdout
    managed = int(window) in {int(n, 16) for n in re.findall(r"0x[0-9a-fA-F]+", clients)}
    listed = managed and "_NET_WM_STATE_SKIP_TASKBAR" not in state
    return listed and (not WINE or listed_by_windows_taskbar(client_geometry(window), environment))


WS_EX_TOOLWINDOW, WS_EX_APPWINDOW, WS_EX_NOACTIVATE = 0x80, 0x40000, 0x8000000


def listed_by_windows_taskbar(client, environment=None):
    """Under Wine: whether the Windows window whose client area is at this place
    of the screen (x, y, width, height) has a style the Windows taskbar and
    Alt+Tab list: WS_EX_APPWINDOW, or no owner and no WS_EX_TOOLWINDOW; never
    WS_EX_NOACTIVATE. The window_styles program reads the styles."""
    listing = subprocess.run([WINE, os.environ["TESSAROO_WINDOW_STYLES"]], capture_output=True,
                             text=True, env=dict(os.environ, **(environment or {}))).stdout
    for line in listing.splitlines():
        x, y, width, height, style, owned = (int(field) for field in line.split())
        if (x, y, width, height) == tuple(client):
            return not style & WS_EX_NOACTIVATE and bool(
                style & WS_EX_APPWINDOW or not owned and not style & WS_EX_TOOLWINDOW)
    return False


def message_text(program, title, environment=None):
    """The text of the program's window of that title, its lines and blanks run
    together: from the accessibility tree on Linux (the program runs with its
    bridge on), from its child windows under Wine. Empty until it can be read."""
    if WINE:
        command = [WINE, os.environ["TESSAROO_WINDOW_STYLES"], "--texts", title]
    else:
        command = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "message_text.py"),
                   str(program.process.pid), title]
    said = subprocess.run(command, capture_output=True, text=True,
                          env=dict(os.environ, **(environment or {}))).stdout
    return " ".join(said.split())


def screen_size():
    shot = Shot()
    return shot.width, shot.height


def pointer_position():
    fields = dict(line.split("=", 1) for line in xdotool("getmouselocation", "--shell").splitlines()
                  if "=" in line)
    return int(fields.get("X", -1)), int(fields.get("Y", -1))


def move_pointer(x, y):
    """Moves the pointer and waits until it is there. (xdotool's own --sync waits
    for the pointer to move, forever when it is already at the place.)"""
    xdotool("mousemove", x, y)
    wait_for(lambda: pointer_position() == (x, y), 5, interval=0.01)


def click(x, y, button=1, repeat=1):
    move_pointer(x, y)
    xdotool("click", "--repeat", repeat, "--delay", 80, button)


def drag(start, end):
    """Presses the left button at one point, moves to the other and releases it there."""
    move_pointer(*start)
    xdotool("mousedown", 1)
    move_pointer(*end)
    xdotool("mouseup", 1)


def click_all(points):
    """Left clicks at each point in turn, in one go, as a quick player would."""
    arguments = []
    for x, y in points:
        arguments += ["mousemove", x, y, "click", 1]
    xdotool(*arguments)


def key(*keys):
    xdotool("key", "--delay", 50, *keys)


def type_text(text):
    xdotool("type", "--delay", 10, text)


def dismiss(window):
    """Closes a message box by its default button."""
    key("Return")


def confirm_chooser(window):
    """Opens what the file chooser holds."""
    key("Return")


def cancel_chooser(window):
    key("Escape")


def activate(window):
    xdotool("windowactivate", "--sync", window)


def close_until_ended(process, window, timeout=20):
    """Asks the window to close (Alt+F4) until the process has ended, as a player
    would: the game's opening demonstration ignores close requests. Returns the
    exit code, or None when it still runs."""
    deadline = time.monotonic() + timeout
    while process.poll() is None and time.monotonic() < deadline:
        activate(window)
        key("alt+F4")
        wait_for(lambda: process.poll() is not None, 0.5)
    return process.poll()


def click_close_box(window):
    """Clicks the close box at the right end of the window manager's title bar."""
    left, top, width, _ = client_geometry(window)
    _, right_extent, top_extent, _ = frame_extents(window)
    click(left + width + right_extent - top_extent // 2, top - top_extent // 2)


class StandInOpener:
    """An xdg-open first on PATH that records every address it is given."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.record = os.path.join(self.folder.name, "opened")
        self.script = os.path.join(self.folder.name, "xdg-open")
        with open(self.script, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$@" >> "{}"\n'.format(self.record))
        os.chmod(self.script, 0o755)

    def path(self):
        return self.folder.name + os.pathsep + os.environ.get("PATH", "")

    def finds_no_handler(self):
        """From now on the stand-in records the address and fails as xdg-open
        does when no program takes it."""
        with open(self.script, "a") as f:
            f.write("exit 3\n")

    def opened(self):
        """The addresses handed over so far."""
        try:
            with open(self.record) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def cleanup(self):
        self.folder.cleanup()


@contextlib.contextmanager
def no_handler_for_web_addresses():
    """Under Wine, takes the prefix's handler of http and https addresses away
    while it lasts, and puts it back afterwards: the shell then has no program
    for a web address. (The end-to-end tests run one at a time, so no other test
    meets the prefix without it.)"""
    keys = [r"HKLM\Software\Classes\http", r"HKLM\Software\Classes\https"]
    with tempfile.TemporaryDirectory() as folder:
        # Files as Windows names them: drive Z: is the root.
        saved = ["Z:" + os.path.join(folder, "{}.reg".format(n)).replace("/", "\\")
                 for n in range(len(keys))]
        for key, file in zip(keys, saved):
            subprocess.run([WINE, "reg", "export", key, file, "/y"], check=True, capture_output=True)
        try:
            for key in keys:
                subprocess.run([WINE, "reg", "delete", key, "/f"], check=True, capture_output=True)
            yield
        finally:
            for file in saved:
                subprocess.run([WINE, "reg", "import", file], check=True, capture_output=True)


class Program:
    """A program under test, its standard output read line by line by a thread
    of its own, so that no line is lost between reads; its standard error kept
    in a file for the failure message."""

    def __init__(self, binary, path=None, environment=None):
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", **(environment or {}))
        env = {name: value for name, value in env.items() if value is not None}  # None: unset
        if path:
            env["PATH"] = path
        self.binary = os.path.realpath(binary)
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.started = time.monotonic()
        command = [WINE, binary] if WINE else [binary]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.errors, text=True, env=env)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read_lines, daemon=True)
        self.reader.start()

    def _read_lines(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def line(self, timeout=10):
        """The next line the program prints, or None when none came in time."""
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def tell(self, line):
        """Writes a line to the program's standard input."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def exit_code(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def error_output(self, last=4000):
        self.errors.seek(0)
        return self.errors.read()[-last:]

    def windows(self):
        """The program's visible top-level windows."""
        return windows_of(self.process.pid)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdin.close()
        self.reader.join(5)  # the pipe's end, now that the program is gone
        if not self.reader.is_alive():
            self.process.stdout.close()
        self.errors.close()


def wine_system_process(command_line):
    """Wine's server and the Windows system programs it runs for every program
    (services.exe, explorer.exe, winedevice.exe...): the system's, not the game's.
    The browser launcher an address is handed to is the run's own."""
    program = command_line.split(" ", 1)[0].lower()
    if program.endswith("\\winebrowser.exe"):
        return False
    return program.endswith("wineserver") or program.startswith("c:\\windows\\")


# Helpers the tests keep for the whole run (the Wayland session's pointer).
TEST_HELPERS = set()


def processes_left():
    """The processes still running whose parent is this one (a test's own
    programs have ended by the time it asks), apart from Wine's system
    programs and the tests' own helpers; zombies are reaped."""
    left = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        state, parent = fields[0], int(fields[1])
        if parent != os.getpid() or int(entry) in TEST_HELPERS:
            continue
        if state == "Z":
            try:
                os.waitpid(int(entry), os.WNOHANG)
            except ChildProcessError:
                pass
            continue
        with open(f"/proc/{entry}/cmdline", "rb") as f:
            command_line = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        if not (WINE and wine_system_process(command_line)):
            left.append(command_line)
    return left


if WAYLAND:
    from wayland_desktop import *  # noqa: E402,F401,F403
