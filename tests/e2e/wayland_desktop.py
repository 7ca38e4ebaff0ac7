"""The end-to-end tests' eyes and hands in a Wayland session
(tools/wayland-session.sh: a headless sway): what desktop.py does with xdotool
on an X server, done with the compositor's own tools. Windows are the
compositor's views, named by their id; places and sizes are device pixels, as
on X11: the compositor's layout is logical, its screenshots (grim) are device
pixels at the output's scale. The mouse is a virtual pointer of the seat
(TESSAROO_POINTER, started here, before any program under test, so that the
program meets a seat that has a pointer); keys are typed with wtype into the
session's keyboard (tools/wayland-session.sh keeps one on the seat)."""
import json
import math
import os
import subprocess
import time
from fractions import Fraction

import desktop  # this file stands in for some of its names, and is imported at its end

COMPOSITOR_TIMEOUT = 10


def sway(*arguments):
    try:
        return subprocess.run(["swaymsg", *map(str, arguments)], capture_output=True, text=True,
                              timeout=COMPOSITOR_TIMEOUT).stdout
    except subprocess.TimeoutExpired:
        return ""


def output():
    outputs = json.loads(sway("-t", "get_outputs") or "[]")
    return next(o for o in outputs if o.get("active"))


OUTPUT = output()
OUTPUT_SCALE = Fraction(str(OUTPUT["scale"]))
LAYOUT_SIZE = (OUTPUT["rect"]["width"], OUTPUT["rect"]["height"])


def to_device(length):
    return math.floor(length * OUTPUT_SCALE)


# What each view was when last seen, by id: (program, title).
SEEN = {}


def views():
    """The compositor's views (toplevel windows): the tree's nodes that a program made."""
    found = []

    def walk(node):
        if node.get("pid") and node.get("type") in ("con", "floating_con"):
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(json.loads(sway("-t", "get_tree") or "{}"))
    for v in found:
        SEEN[str(v["id"])] = (v.get("pid"), v.get("name"))
    return found


def view(window):
    """The view, or the one its program made in its place: GTK makes a window
    anew each time it is shown again after being hidden (the game's peek), and
    the compositor gives it a new id; its program and title stay."""
    current = views()
    found = next((v for v in current if str(v["id"]) == str(window)), None)
    if found is None and SEEN.get(str(window), (None, ""))[1]:
        found = next((v for v in current if (v.get("pid"), v.get("name")) == SEEN[str(window)]), None)
    return found


def find_window(title, timeout=10):
    """The id of a visible view whose title matches exactly."""
    found = desktop.wait_for(lambda: next((str(v["id"]) for v in views()
                                   if v.get("name") == title and v.get("visible")), None), timeout)
    return found


def active_window():
    return next((str(v["id"]) for v in views() if v.get("focused")), "")


def window_name(window):
    node = view(window)
    return node.get("name") if node else None


def window_gone(title, timeout):
    return desktop.wait_for(lambda: not any(v.get("name") == title for v in views()), timeout)


def windows_of(pid):
    return [str(v["id"]) for v in views() if v.get("pid") == pid and v.get("visible")]


def app_id(window):
    node = view(window)
    return node.get("app_id") if node else None


def client_geometry(window):
    """(x, y, width, height) of a view's client area, in device pixels; none
    for a view that has gone."""
    node = view(window)
    if node is None:
        return (0, 0, 0, 0)
    rect, inner = node["rect"], node["window_rect"]
    x, y = rect["x"] + inner["x"], rect["y"] + inner["y"]
    return (to_device(x), to_device(y), to_device(inner["width"]), to_device(inner["height"]))


def frame_extents(window):
    """(left, right, top, bottom) that the compositor draws around the client."""
    node = view(window)
    rect, inner, title = node["rect"], node["window_rect"], node["deco_rect"]["height"]
    return (to_device(inner["x"]), to_device(rect["width"] - inner["x"] - inner["width"]),
            to_device(inner["y"] + title), to_device(rect["height"] - inner["y"] - inner["height"]))


def listed_by_taskbar(window, environment=None):
    """Whether docks and window switchers list the window: the compositor
    manages it as a toplevel view of its own."""
    node = view(window)
    return bool(node and node.get("shell") == "xdg_shell" and node.get("visible"))


def screen_size():
    return to_device(LAYOUT_SIZE[0]), to_device(LAYOUT_SIZE[1])


class Pointer:
    """The virtual pointer: a command a line, each answered once done. The
    seat has a pointer from its first motion on: it is moved at once, to the
    screen's corner, so that programs started later find the pointer there."""

    def __init__(self):
        self.process = subprocess.Popen([os.environ["TESSAROO_POINTER"]], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.send("move 0 0 {} {}".format(*LAYOUT_SIZE))

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError("the virtual pointer answered {!r} to {!r}".format(answer, command))


POINTER = Pointer()
desktop.TEST_HELPERS.add(POINTER.process.pid)


def move_pointer(x, y):
    width, height = screen_size()
    POINTER.send("move {} {} {} {}".format(x, y, width, height))


def press(button=1):
    POINTER.send("press {}".format(button))


def release(button=1):
    POINTER.send("release {}".format(button))


# The time between the two clicks of a double click, well inside GTK's limit.
DOUBLE_CLICK_GAP_S = 0.08


def arrive(x, y):
    """Moves the pointer to a place by way of the pixel beside it, as a hand
    does: GTK tells which of a window's views is under the pointer from a
    motion inside the window, and a press that comes with the pointer's entry
    into a window may go to the window rather than the view."""
    move_pointer(max(x - 1, 0), y)
    move_pointer(x, y)


def click(x, y, button=1, repeat=1):
    arrive(x, y)
    for n in range(repeat):
        if n:
            time.sleep(DOUBLE_CLICK_GAP_S)
        press(button)
        release(button)


def drag(start, end):
    arrive(*start)
    press()
    arrive(*end)
    release()


def click_all(points):
    for x, y in points:
        click(x, y)


# wtype makes a keyboard of its own for each call: its keys are sent once the
# program has had the keyboard's keymap, and each is held as a hand holds it.
KEYMAP_WAIT_MS, HOLD_MS = 300, 100
MODIFIERS = {"ctrl": "ctrl", "alt": "alt", "shift": "shift", "super": "logo"}


def key(*keys):
    """Keys as xdotool names them ("ctrl+p", "alt+F4", "Return"), one after another."""
    for combination in keys:
        *modifiers, name = combination.split("+")
        arguments = ["-s", KEYMAP_WAIT_MS]
        for modifier in modifiers:
            arguments += ["-M", MODIFIERS[modifier.lower()]]
        arguments += ["-P", name, "-s", HOLD_MS, "-p", name]
        for modifier in reversed(modifiers):
            arguments += ["-m", MODIFIERS[modifier.lower()]]
        subprocess.run(["wtype", *map(str, arguments)], check=True, timeout=COMPOSITOR_TIMEOUT)


def type_text(text):
    subprocess.run(["wtype", "-s", str(KEYMAP_WAIT_MS), "-d", "10", text], check=True,
                   timeout=COMPOSITOR_TIMEOUT)


def activate(window):
    sway("[con_id={}]".format(window), "focus")


def click_close_box(window):
    """sway draws no close box: its close command (what a desktop's close box
    and Alt+F4 send) is asked for the view."""
    sway("[con_id={}]".format(window), "kill")


# GTK's dialogs take no Return or Esc typed by wtype (its text they take): their
# buttons are clicked. Places in logical pixels from the dialog's corners, as
# GTK 3's default theme lays them out: a message box's button spans its bottom,
# the file chooser's Cancel and Open sit at the ends of its header bar.
MESSAGE_BUTTON_FROM_BOTTOM = 20
CHOOSER_CANCEL_FROM_LEFT, CHOOSER_OPEN_FROM_RIGHT, CHOOSER_BUTTONS_FROM_TOP = 45, 48, 23


def shown(window):
    """Waits until the window shows on the screen where the compositor says it
    is, the same place and pixels in two looks in a row: the compositor lists a
    window a moment before it shows it, may move it once it has its frame, and a
    click meant for a window not yet there is lost."""
    previous = None

    def settled():
        nonlocal previous
        node = view(window)
        if node is None:
            return False
        look = (node["rect"], node["window_rect"],
                subprocess.run(shot_command(window), capture_output=True).stdout)
        same = look == previous and len(set(look[2][-3000:])) > 1
        previous = look
        return same
    return desktop.wait_for(settled, COMPOSITOR_TIMEOUT)


def click_dialog(window, from_left=None, from_right=None, from_top=None, from_bottom=None):
    shown(window)
    node = view(window)
    rect, inner = node["rect"], node["window_rect"]
    x0, y0 = rect["x"] + inner["x"], rect["y"] + inner["y"]
    x = x0 + (from_left if from_left is not None else
              inner["width"] - from_right if from_right is not None else inner["width"] // 2)
    y = y0 + (from_top if from_top is not None else inner["height"] - from_bottom)
    click(to_device(x), to_device(y))


def dismiss(window):
    click_dialog(window, from_bottom=MESSAGE_BUTTON_FROM_BOTTOM)


def confirm_chooser(window):
    click_dialog(window, from_right=CHOOSER_OPEN_FROM_RIGHT, from_top=CHOOSER_BUTTONS_FROM_TOP)


def cancel_chooser(window):
    click_dialog(window, from_left=CHOOSER_CANCEL_FROM_LEFT, from_top=CHOOSER_BUTTONS_FROM_TOP)


def shot_command(window="root"):
    if window == "root":
        return ["grim", "-t", "ppm", "-"]
    node = view(window)
    rect, inner = node["rect"], node["window_rect"]
    place = "{},{} {}x{}".format(rect["x"] + inner["x"], rect["y"] + inner["y"],
                                 inner["width"], inner["height"])
    return ["grim", "-g", place, "-t", "ppm", "-"]
