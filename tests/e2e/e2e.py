#!/usr/bin/env python3
"""End-to-end tests of the real binaries on an X server with a window manager,
or in a Wayland session, played like a person (xdotool; the compositor's
virtual pointer and wtype) and checked by screenshots, exit codes and what is
left running.

Run inside tools/x-session.sh or tools/wayland-session.sh. Environment: TESSAROO_GAME (the game binary),
TESSAROO_PROBE (the window probe), TESSAROO_SOURCE_DIR; TESSAROO_WINE (the
command that runs a Windows program) and TESSAROO_WINDOW_STYLES (the program
that lists the windows' styles) when the game is the Windows build;
TESSAROO_E2E_SCALE (1 by default) the desktop scale the game is played at:
GDK_SCALE on X11, the output's scale in a Wayland session, the system's DPI
under Wine; TESSAROO_DESKTOP_ENTRY the desktop entry the package installs;
TESSAROO_POINTER the Wayland session's pointer. Usage:
    e2e.py TestClass[.test_name] ...
"""
import configparser
import contextlib
import functools
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from board import (BLACK, BLANK, SCALE, UNCUT, after_clicks, cell_centre, cells_on_screen,
                   detail_on_screen, device, fixture_pixel, solve, tile_of, write_png)
import desktop  # noqa: E402
from desktop import (WAYLAND, WINE, Picture, Program, Shot, StandInOpener, activate, active_window,
                     cancel_chooser, click, click_all, click_close_box, client_geometry, close_to,
                     confirm_chooser, dismiss, drag, find_active_window, find_window, frame_extents,
                     key, listed_by_taskbar, message_text, no_handler_for_web_addresses, processes_left,
                     shown, screen_size, type_text, wait_for, window_gone, window_name)

GAME = os.environ.get("TESSAROO_GAME", "")
PROBE = os.environ.get("TESSAROO_PROBE", "")
SOURCE = os.environ.get("TESSAROO_SOURCE_DIR", ".")
MAIN_TITLE = "Tessaroo by www.corvenna.example"
# The donation names the program by its file's name, less ".exe" on Windows.
PROGRAM_NAME = os.path.basename(GAME)[:-4] if GAME.lower().endswith(".exe") else os.path.basename(GAME)
# Under Wine the address goes through the system's URL handling, which writes a
# bare host with its empty path as "/": the same address.
HOME_PAGE = "http://www.corvenna.example" + ("/" if WINE else "")
DONATION_PAGE = ("https://www.paypal.com/xclick/business=donate%40corvenna.example"
                 "&item_name=Donation%20for%20" + PROGRAM_NAME +
                 "&no_note=1&tax=0&no_shipping=1&currency_code=USD")
FAREWELL_SIZE = (device(360), device(295))
# How long a window is waited for to appear or become active: enough for a
# busy shared machine to catch up, never reached when the game works.
LIVENESS_S = 30
# The farewell window's views, by their place in its client area (logical).
OK_BUTTON_AT = (185, 255)
LOGO_AT = (68, 88)
LINK_AT = (150, 140)
DONATE_AT = (68, 195)
# The texts of the farewell window and the status line: (x, y, width, height),
# logical, and the least share of its height the lettering spans when the
# system has sized it for the screen's scale.
GREETING_TEXT = ((125, 30, 210, 95), 0.5)
DONATE_TEXT = ((125, 160, 210, 65), 0.5)
STATUS_LINE = ((0, 300, 380, 20), 0.45)
LINK_PAST_TEXT_AT = (320, 140)  # in the link's view, right of its text
BESIDE_OK_AT = (280, 255)  # the window's background
BELOW_DONATE_AT = (68, 233)  # the window's background
COUNTDOWN_AT = (15, 260, 20, 15)  # the countdown figure's view
# Process start to the built-in picture on the screen.
FIRST_PAINT_LIMIT_S = 0.5


def desktop_environment():
    """What puts the game on a desktop at the scale: GTK's scale on Linux; under
    Wine the system's DPI, which tools/windows/wine.sh gives a prefix of its own."""
    if SCALE == 1 or WAYLAND:
        return {}
    if WINE:
        return {"TESSAROO_WINE_DPI": str(device(96))}
    return {"GDK_SCALE": str(SCALE)}


@functools.cache
def builtin_picture():
    """The built-in picture as the game shows it at the screen's scale, decoded
    by ImageMagick once: the drawing, or above scale 1 the drawing at twice the
    size, averaged to the device size."""
    if SCALE == 1:
        return Picture.of_file(os.path.join(SOURCE, "media/assets/builtin.jpg"))
    return Picture(["convert", os.path.join(SOURCE, "media/assets/builtin-2x.jpg"), "-filter", "box",
                    "-resize", "{}x{}!".format(device(400), device(300)), "-depth", "8", "ppm:-"])


def ink_in(shot, x, y, width, height):
    """The rows and columns of a rectangle of a screenshot that hold lettering:
    pixels far from the rectangle's most common colour, its background."""
    pixels = [(xx, yy, shot.pixel(xx, yy)) for yy in range(y, y + height) for xx in range(x, x + width)]
    colours = {}
    for _, _, p in pixels:
        colours[p] = colours.get(p, 0) + 1
    background = max(colours, key=colours.get)
    ink = [(xx, yy) for xx, yy, p in pixels if sum(abs(p[c] - background[c]) for c in range(3)) > 150]
    return {yy for _, yy in ink}, {xx for xx, _ in ink}


# How far the screen may be from the built-in picture as the game draws it:
# at a fractional scale in a Wayland session GTK draws at the next whole scale
# and the compositor reduces that with a filter of its own (measured: 5.3).
BUILTIN_TOLERANCE = 8 if WAYLAND and SCALE.denominator != 1 else 4


def difference_from_builtin(shot, left, top):
    """Mean absolute difference per channel between the screen and the built-in picture."""
    builtin = builtin_picture()
    total = count = 0
    for y in range(0, builtin.height, 3):
        for x in range(0, builtin.width, 3):
            seen, meant = shot.pixel(left + x, top + y), builtin.pixel(x, y)
            total += sum(abs(seen[c] - meant[c]) for c in range(3))
            count += 3
    return total / count


class PlayerTest(unittest.TestCase):
    """A test that starts the real game with a stand-in browser opener and, at
    the end, checks the exit code and that nothing of ours is left running."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.picture = os.path.join(self.folder.name, "PHOTO.PNG")
        write_png(self.picture, device(400), device(300), fixture_pixel)
        self.opener = StandInOpener()
        # GTK's accessibility bridge on, so that the messages' texts can be read.
        self.game = Program(GAME, path=self.opener.path(),
                            environment=dict(desktop_environment(), NO_AT_BRIDGE=None))
        self.window = find_window(MAIN_TITLE, timeout=LIVENESS_S)
        self.assertIsNotNone(self.window, "no main window")
        self.demonstration_over = False

    def tearDown(self):
        self.game.stop()
        self.opener.cleanup()
        self.folder.cleanup()

    def assert_ends_cleanly(self, timeout=5, opened=()):
        """Exit code 0, nothing left running, and then, when no opener the run
        started can still record one, the addresses handed to the opener."""
        code = self.game.exit_code(timeout)
        self.assertEqual(code, 0, "exit code {}; standard error:\n{}".format(
            code, self.game.error_output()))
        wait_for(lambda: not processes_left(), 5)
        self.assertEqual(processes_left(), [], "left running")
        self.assertEqual(self.opener.opened(), list(opened))

    def client(self):
        return client_geometry(self.window)

    def wait_for_demonstration(self):
        """Screenshots until the demonstration has shown its black square and
        then the whole built-in picture, to stay. The picture is whole before
        the demonstration too, and a click before its end falls into it, which
        ignores the click. The black square shows from the first step of the
        jumble until the picture is put back over the board at the end. Once
        seen to end, the demonstration is not waited for again."""
        if self.demonstration_over:
            return
        black_seen = False
        deadline = time.monotonic() + 20
        settled = 0
        while time.monotonic() < deadline and settled < 3:
            left, top, _, _ = self.client()  # a busy window manager may still move it
            shot = Shot()
            black_seen = black_seen or any(close_to(c, BLACK) for c in cells_on_screen(shot, left, top))
            whole = difference_from_builtin(shot, left, top) < BUILTIN_TOLERANCE
            settled = settled + 1 if black_seen and whole else 0
            time.sleep(0.1)
        self.assertTrue(black_seen, "the demonstration's black square was never seen")
        self.assertEqual(settled, 3, "the whole built-in picture did not come back")
        self.demonstration_over = True

    def open_chooser(self):
        self.wait_for_demonstration()
        left, top, _, _ = self.client()
        click(left + device(200), top + device(150))
        self.chooser = find_active_window("Choose a picture")
        self.assertIsNotNone(self.chooser, "no file chooser")

    def type_path(self, path):
        """Types the path into the chooser and opens it. GTK's chooser takes a
        typed path after Ctrl+L; Wine's has its name field focused and takes
        the path as Windows names it (drive Z: is the root)."""
        if WINE:
            path = "Z:" + path.replace("/", "\\")
        else:
            key("ctrl+l")
        type_text(path)
        confirm_chooser(self.chooser)

    def choose_fixture(self, picture=None):
        self.open_chooser()
        self.type_path(picture or self.picture)
        instructions = find_active_window("Puzzle Time")
        self.assertIsNotNone(instructions, "no instructions")
        dismiss(instructions)
        self.assertTrue(window_gone("Puzzle Time", 5))

    def board_on_screen(self):
        left, top, width, height = self.client()
        self.assertEqual((width, height), (device(400), device(320)))
        return [tile_of(c) for c in cells_on_screen(Shot(), left, top)]

    def settled_board(self, timeout=10):
        """The board once the scramble is over: every cell a tile, twice the same."""
        previous = None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            board = self.board_on_screen()
            if None not in board and board == previous:
                return board
            previous = board
            time.sleep(0.2)
        return None

    def windows_until_exit(self, timeout=5):
        """The game's windows (name and size) seen while it runs on, looked for
        until it ends, apart from the main window and the file chooser."""
        seen = set()
        deadline = time.monotonic() + timeout
        while self.game.exit_code(0) is None and time.monotonic() < deadline:
            for window in self.game.windows():
                name = window_name(window)
                if window == self.window or name in ("Choose a picture", None):
                    continue
                with contextlib.suppress(AttributeError):  # gone meanwhile
                    size = client_geometry(window)[2:]
                    if size != (0, 0):  # a Wayland view gone meanwhile
                        seen.add("{!r} {}x{}".format(name, *size))
        return seen

    def farewell_window(self):
        for window in self.game.windows():
            if window != self.window and client_geometry(window)[2:] == FAREWELL_SIZE:
                return window
        return None

    def wait_for_farewell(self):
        """The farewell window, looked for often; self.farewell_seen is when it was seen."""
        farewell = wait_for(self.farewell_window, LIVENESS_S, interval=0.01)
        self.farewell_seen = time.monotonic()
        self.assertIsNotNone(farewell, "no farewell window")
        self.assertTrue(shown(farewell), "the farewell window does not show")
        # Its views are made once it shows, the countdown last: a click before
        # then meets the bare window.
        x, y = self.screen_point(farewell, COUNTDOWN_AT[:2])
        countdown = (x, y, device(COUNTDOWN_AT[2]), device(COUNTDOWN_AT[3]))
        self.assertTrue(wait_for(lambda: ink_in(Shot(), *countdown)[0], LIVENESS_S),
                        "the farewell window's countdown does not show")
        if not wait_for(lambda: active_window() == farewell, LIVENESS_S):
            active = active_window()
            self.fail("the farewell window is not active: the window manager has {!r} active".format(
                window_name(active) if active else None))
        x, y, width, height = client_geometry(farewell)
        screen_width, screen_height = screen_size()
        if WAYLAND:
            # Where a window goes is the compositor's say: reported, not checked.
            print("farewell window at {} on a screen of {}".format(
                (x, y, width, height), (screen_width, screen_height)), file=sys.stderr)
        else:
            # GTK centres in logical pixels: above scale 1 a device pixel may be lost.
            off_by = 0 if SCALE == 1 else 1
            self.assertLessEqual(abs(x - (screen_width - width) // 2), off_by)
            self.assertLessEqual(abs(y - (screen_height - height) // 2), off_by)
        # A player who covers it finds it again in the taskbar and the window switcher.
        self.assertTrue(wait_for(lambda: listed_by_taskbar(farewell, desktop_environment()), 2),
                        "the farewell window is not listed by the taskbar")
        return farewell

    def play(self, picture=None):
        """Chooses the test picture: returns the jumbled board once it has settled."""
        self.choose_fixture(picture)
        board = self.settled_board()
        self.assertIsNotNone(board, "the board does not show the test picture's tiles")
        self.assertEqual(sorted(board), list(range(12)))
        return board

    def assert_message_says(self, title, text):
        """The message of that title shows the text (lines and blanks run together)."""
        said = wait_for(lambda: message_text(self.game, title, desktop_environment()), 10)
        self.assertEqual(said, text, "the message {!r}".format(title))

    def give_up(self, by=lambda: key("Escape"), moves=0):
        """Gives the game up (by Esc unless told another way) after the moves made,
        reads the goodbye's count and dismisses it: returns the farewell window."""
        by()
        goodbye = find_active_window("Goodbye")
        self.assertIsNotNone(goodbye, "no goodbye after giving up")
        self.assert_message_says("Goodbye", "Better luck next time... you are giving up after {} moves!".format(moves))
        dismiss(goodbye)
        return self.wait_for_farewell()

    def win(self, picture=None):
        """Chooses the test picture, reads the jumbled board off the screen and
        clicks the tiles home; returns the farewell window."""
        self.choose_fixture(picture)
        board = self.settled_board()
        self.assertIsNotNone(board, "the board does not show the test picture's tiles")
        self.assertEqual(sorted(board), list(range(12)))
        clicks = solve(board)
        self.assertIsNotNone(clicks, "no solution for {}".format(board))
        left, top, _, _ = self.client()
        click_all([cell_centre(left, top, cell) for cell in clicks])
        congratulations = find_active_window("Congratulations", timeout=15)
        self.assertIsNotNone(congratulations, "not solved: the screen shows {}, expected {}".format(
            self.board_on_screen(), after_clicks(board, clicks)))
        self.assert_message_says("Congratulations", "You have solved the tessaroo in {} moves!".format(len(clicks)))
        dismiss(congratulations)
        self.assertTrue(window_gone("Congratulations", 5))
        return self.wait_for_farewell()

    def click_in(self, window, at):
        click(*self.screen_point(window, at))

    @staticmethod
    def screen_point(window, at):
        x, y, _, _ = client_geometry(window)
        return x + device(at[0]), y + device(at[1])

    def assert_text_fits(self, window, place):
        """A text view's lettering is there, clear of its right and lower edges
        (where clipped text is cut off), and as tall as a font the system sized
        for the scale makes it."""
        (x, y, width, height), least_share = place
        left, top, _, _ = client_geometry(window)
        box = (left + device(x), top + device(y), device(width), device(height))
        rows, columns = ink_in(Shot(), *box)
        self.assertTrue(rows, "no text in {}".format(place))
        self.assertLess(max(rows), box[1] + box[3] - 1, "text cut off at the bottom of {}".format(place))
        self.assertLess(max(columns), box[0] + box[2] - 1, "text cut off at the right of {}".format(place))
        self.assertGreater(min(columns), box[0], "text cut off at the left of {}".format(place))
        self.assertGreaterEqual((max(rows) - min(rows) + 1) / box[3], least_share,
                                "text too small for the scale in {}".format(place))


class GameTest(PlayerTest):
    """Ways a run goes before or without a win."""

    def test_demonstration_then_play_peek_and_give_up(self):
        self.wait_for_demonstration()
        left, top, width, height = self.client()
        self.assertEqual((width, height), (device(400), device(300)))
        self.assertLess(difference_from_builtin(Shot(), left, top), BUILTIN_TOLERANCE)

        board = self.play()

        # Slide the tile above or below the blank into it.
        blank = board.index(BLANK)
        mover = blank - 4 if blank >= 4 else blank + 4
        left, top, _, _ = self.client()
        click(*cell_centre(left, top, mover))
        moved = wait_for(lambda: (lambda b: b if b[mover] == BLANK else None)(self.board_on_screen()), 2)
        self.assertIsNotNone(moved, "the move did not reach the screen")
        self.assertEqual(moved[blank], board[mover])

        # A look at the whole picture for two seconds: the square no tile
        # carries shows, then goes. The look began after the start of the last
        # shot without it and ended before the end of the first shot without it
        # again, so that span, however late the shots, is at least the look.
        uncut = lambda: close_to(Shot().mean(left + device(320), top + device(220), device(58), device(58)), UNCUT)
        before_look = time.monotonic()
        key("ctrl+p")
        showed, deadline = False, time.monotonic() + 6
        while time.monotonic() < deadline:
            shot_began = time.monotonic()
            if uncut():
                showed = True
            elif showed:
                break
            else:
                before_look = shot_began
        after_look = time.monotonic()
        self.assertTrue(showed, "the whole picture did not show")
        self.assertLess(after_look, deadline, "the whole picture stayed")
        self.assertGreaterEqual(after_look - before_look, 2.0, "the whole picture went before two seconds")
        self.assertTrue(wait_for(lambda: self.board_on_screen() == moved, 4))

        self.give_up(moves=1)
        key("Return")
        self.assert_ends_cleanly()

    def test_close_box_during_play_gives_up(self):
        self.play()
        farewell = self.give_up(by=lambda: click_close_box(self.window))
        self.click_in(farewell, OK_BUTTON_AT)
        self.assert_ends_cleanly()

    def test_close_box_before_the_first_click_ends_silently(self):
        self.wait_for_demonstration()
        key("alt+F4")
        self.assert_ends_cleanly()

    def test_cancelled_chooser_ends_silently(self):
        self.open_chooser()
        cancel_chooser(self.chooser)
        self.assertEqual(self.windows_until_exit(), set(), "windows shown after the chooser")
        self.assert_ends_cleanly()

    def test_a_file_that_is_no_picture_ends_silently(self):
        not_a_picture = os.path.join(self.folder.name, "notes.png")
        with open(not_a_picture, "w") as f:
            f.write("This is a shopping list, not a picture.\n")
        self.open_chooser()
        self.type_path(not_a_picture)
        self.assertEqual(self.windows_until_exit(), set(), "windows shown after the chooser")
        self.assert_ends_cleanly()


    def test_known_by_its_desktop_entry(self):
        """Docks and window switchers find the running game's desktop entry, its
        name and icon: in a Wayland session by the window's app_id, the entry's
        id; on X11 by the window's class, the entry's StartupWMClass."""
        path = os.environ["TESSAROO_DESKTOP_ENTRY"]
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path)
        if WAYLAND:
            self.assertEqual(desktop.app_id(self.window), os.path.basename(path)[:-len(".desktop")])
        else:
            self.assertEqual(desktop.window_class(self.window), entry["Desktop Entry"]["StartupWMClass"])
        self.wait_for_demonstration()
        key("alt+F4")
        self.assert_ends_cleanly()

    def test_texts_fit_their_views(self):
        """The status line and the farewell window's texts, at the system's size
        for the scale, within their views."""
        self.play()
        self.assert_text_fits(self.window, STATUS_LINE)
        farewell = self.give_up()
        for place in (GREETING_TEXT, DONATE_TEXT):
            self.assert_text_fits(farewell, place)
        key("Return")
        self.assert_ends_cleanly()


class WinTest(PlayerTest):
    """A game won by clicks, then each way out of the farewell window."""

    def test_return(self):
        """Won: the whole picture shows the test picture's columns of one device
        pixel (left of the farewell window), as sharp as the screen allows; then
        Return."""
        self.win()
        left, top, _, _ = self.client()
        self.assertTrue(detail_on_screen(Shot(), left, top, 0), "the one-pixel columns are not on the screen")
        key("Return")
        self.assert_ends_cleanly()

    def test_space(self):
        self.win()
        key("space")
        self.assert_ends_cleanly()

    def test_escape(self):
        self.win()
        key("Escape")
        self.assert_ends_cleanly()

    def test_ok_button(self):
        self.click_in(self.win(), OK_BUTTON_AT)
        self.assert_ends_cleanly()

    def test_logo_opens_the_home_page(self):
        self.click_in(self.win(), LOGO_AT)
        self.assert_ends_cleanly(opened=[HOME_PAGE])

    def test_link_opens_the_home_page(self):
        self.click_in(self.win(), LINK_AT)
        self.assert_ends_cleanly(opened=[HOME_PAGE])

    def test_donate_opens_the_donation_page(self):
        self.click_in(self.win(), DONATE_AT)
        self.assert_ends_cleanly(opened=[DONATION_PAGE])

    def test_click_on_the_main_windows_picture(self):
        self.win()
        left, top, _, _ = self.client()
        click(left + device(5), top + device(150))  # beside the farewell window, which floats over the middle
        self.assert_ends_cleanly()

    def test_ctrl_p_in_the_main_window(self):
        self.win()
        activate(self.window)
        key("ctrl+p")
        self.assert_ends_cleanly()

    def test_escape_in_the_main_window(self):
        self.win()
        activate(self.window)
        key("Escape")
        self.assert_ends_cleanly()

    def test_alt_f4_on_the_farewell_window(self):
        self.win()  # the farewell window opens active
        key("alt+F4")  # the window manager's close command: a close request
        self.assert_ends_cleanly()

    def test_close_box_of_the_main_window(self):
        self.win()
        click_close_box(self.window)
        self.assert_ends_cleanly()

    def test_a_phone_photo_in_heic(self):
        """The test picture as a phone saves it (HEIC, upper-case name), chosen
        in the real chooser and played to the win."""
        photo = os.path.join(self.folder.name, "IMG_0001.HEIC")
        subprocess.run(["heif-enc", "-q", "90", self.picture, "-o", photo], check=True,
                       capture_output=True)
        self.win(photo)
        key("Return")
        self.assert_ends_cleanly()

    def test_countdown_ends_the_run_after_thirty_seconds(self):
        """The countdown starts once the window is built, a moment before the test
        sees it: so the run must still go on 29.8 s after it was seen, and end
        within 30.1 s of it plus what seeing it may lag under load."""
        self.win()
        seen = self.farewell_seen
        self.assertIsNone(self.game.exit_code(seen + 29.8 - time.monotonic()),
                          "ended before the countdown ran out")
        self.assertIsNotNone(self.game.exit_code(seen + 30.6 - time.monotonic()),
                             "still running after the countdown")
        self.assert_ends_cleanly()


class FarewellHandsTest(PlayerTest):
    """The farewell window after giving up, met by other hands: a press in one
    place and the release in another, and an address that no program takes."""

    def countdown_figure(self, farewell):
        x, y = self.screen_point(farewell, COUNTDOWN_AT[:2])
        shot = Shot()
        return [shot.pixel(x + i, y + j) for j in range(COUNTDOWN_AT[3]) for i in range(COUNTDOWN_AT[2])]

    def test_buttons_dragged_onto_or_off_click_nothing(self):
        """A button is clicked by a press and a release on it: dragged onto or off
        it, nothing happens and the countdown goes on. Return then ends the run as
        the shortcut, with Ok focused by the last press (on Windows the dialog
        manager would take it for a press of Ok)."""
        self.play()
        farewell = self.give_up()
        for start, end in [(BESIDE_OK_AT, DONATE_AT), (DONATE_AT, BELOW_DONATE_AT),
                           (BESIDE_OK_AT, OK_BUTTON_AT), (OK_BUTTON_AT, BESIDE_OK_AT)]:
            drag(self.screen_point(farewell, start), self.screen_point(farewell, end))
        # Two ticks of the countdown, each seen with the window still there
        # (looked for after the figure): the drags, sent before the first, were
        # handled before the second.
        def ticked():
            with contextlib.suppress(AttributeError):  # no geometry: the window went
                return self.countdown_figure(farewell) != figure and farewell in self.game.windows()
            return False
        for _ in range(2):
            figure = self.countdown_figure(farewell)
            self.assertTrue(wait_for(ticked, 3), "the countdown stopped or its window went")
        self.assertIsNone(self.game.exit_code(0), "a drag ended the run")
        key("Return")
        self.assert_ends_cleanly()

    def test_link_released_past_its_text_after_a_press_beside_it(self):
        """The link takes a release anywhere over its view, wherever the press was."""
        self.play()
        farewell = self.give_up()
        drag(self.screen_point(farewell, BESIDE_OK_AT), self.screen_point(farewell, LINK_PAST_TEXT_AT))
        self.assert_ends_cleanly(opened=[HOME_PAGE])

    def test_an_address_no_program_takes(self):
        """The system has no program for the home page: the game shows nothing of
        its own about it, and the run ends as after a hand-off. Under Wine the
        prefix's handler of web addresses is taken away; on Linux xdg-open fails."""
        self.play()
        farewell = self.give_up()
        self.opener.finds_no_handler()
        with no_handler_for_web_addresses() if WINE else contextlib.nullcontext():
            self.click_in(farewell, LINK_AT)
            windows_seen = set()

            def ended():
                windows_seen.update(self.game.windows())
                return self.game.exit_code(0) is not None
            wait_for(ended, 10, interval=0.02)
            self.assertEqual(windows_seen - {farewell}, set(), "a window of ours showed")
            self.assert_ends_cleanly(opened=[] if WINE else [HOME_PAGE])


class DesktopSessionTest(unittest.TestCase):
    """Where the game finds a desktop: a WAYLAND_DISPLAY that no compositor
    answers leaves it to X11, as GTK does; with no display server at all it
    says so and fails, at once."""

    def test_no_compositor_behind_wayland_display(self):
        game = Program(GAME, environment={"WAYLAND_DISPLAY": "wayland-nobody"})
        try:
            self.assertIsNotNone(find_window(MAIN_TITLE, timeout=LIVENESS_S), "no main window on X11")
        finally:
            game.stop()

    def test_no_display_server_at_all(self):
        game = Program(GAME, environment={"WAYLAND_DISPLAY": "wayland-nobody", "DISPLAY": None})
        try:
            self.assertEqual(game.exit_code(LIVENESS_S), 1)
            self.assertIn("no desktop to open a window on", game.error_output())
        finally:
            game.stop()


class FirstPaintTest(unittest.TestCase):
    """The built-in picture is on the screen, in a centred window, soon after start,
    whatever the window manager (tools/x-session.sh --wm chooses it)."""

    def test_picture_painted_soon_after_start(self):
        colours = cells_on_screen(builtin_picture(), 0, 0)
        game = Program(GAME)
        try:
            window = find_window(MAIN_TITLE, timeout=5)
            self.assertIsNotNone(window, "no main window")

            def painted():
                """When the screenshot that shows the picture was taken, if it does.
                Only the window is taken, and sparsely looked at, so that the
                looking takes little from the program it times."""
                shot = Shot(window)
                taken = time.monotonic() - game.started
                if shot.width < 400 or shot.height < 300:
                    return None  # not yet at its size
                cells = cells_on_screen(shot, 0, 0, step=6)
                shown = sum(any(close_to(c, m) for m in colours) for c in cells)
                return taken if shown >= 6 else None
            after = wait_for(painted, 5, interval=0.02)
            self.assertIsNotNone(after, "the built-in picture never showed")
            print("first paint after {:.2f} s".format(after), file=sys.stderr)
            self.assertLess(after, FIRST_PAINT_LIMIT_S)

            left, top, _, _ = client_geometry(window)
            frame_left, frame_right, frame_top, frame_bottom = frame_extents(window)
            screen_width, screen_height = screen_size()
            outer_width = 400 + frame_left + frame_right
            outer_height = 320 + frame_top + frame_bottom
            self.assertLessEqual(abs(left - frame_left - (screen_width - outer_width) // 2), 1)
            self.assertLessEqual(abs(top - frame_top - (screen_height - outer_height) // 2), 1)
        finally:
            game.stop()


class WindowProbeTest(unittest.TestCase):
    """The real window layer: placement, views, events, pushing pixels at once."""

    def setUp(self):
        self.program = Program(PROBE)
        self.assertEqual(self.program.line(), "READY")
        self.window = find_window(MAIN_TITLE)
        self.assertIsNotNone(self.window)
        self.left, self.top, width, height = client_geometry(self.window)
        self.size = (width, height)

    def tearDown(self):
        self.program.stop()

    def cell_centre(self, cell):
        return cell_centre(self.left, self.top, cell)

    def test_window_placement_and_events(self):
        self.assertEqual(self.size, (400, 320))
        left, right, top, bottom = frame_extents(self.window)
        outer_width, outer_height = 400 + left + right, 320 + top + bottom
        self.assertLessEqual(abs(self.left - left - (1280 - outer_width) // 2), 1)
        self.assertLessEqual(abs(self.top - top - (1024 - outer_height) // 2), 1)

        # A click on a cell: reported, and the cell is black on screen while the
        # program takes no event.
        x, y = self.cell_centre(5)
        self.assertTrue(close_to(Shot().pixel(x, y), (128, 128, 128)), Shot().pixel(x, y))
        click(x, y)
        self.assertEqual(self.program.line(), "VIEW_CLICK 5")
        self.assertTrue(close_to(Shot().pixel(x, y), (0, 0, 0)))
        self.program.tell("go on")

        click(self.left + 98, self.top + 50)  # the gap between cells 0 and 1
        click(self.left + 200, self.top + 310)  # the status line
        key("ctrl+p")
        self.assertEqual(self.program.line(), "SHORTCUT 13")

        click(*self.cell_centre(2), button=3)
        self.assertEqual(self.program.line(), "VIEW_CLICK 2")
        self.program.tell("go on")
        click(*self.cell_centre(7), repeat=2)
        for _ in range(2):
            self.assertEqual(self.program.line(), "VIEW_CLICK 7")
            self.program.tell("go on")

        key("alt+F4")  # the window manager's close command
        self.assertEqual(self.program.line(), "CLOSE_REQUEST 0")
        self.assertIsNotNone(find_window(MAIN_TITLE, timeout=1))

        key("Escape")
        self.assertEqual(self.program.line(), "SHORTCUT 14")
        self.assertEqual(self.program.exit_code(5), 0)


if __name__ == "__main__":
    if not os.environ.get("DISPLAY"):
        if os.environ.get("TESSAROO_NO_SKIPS"):
            sys.exit("failed: no X server")
        print("skipped: needs an X server (run inside tools/x-session.sh)")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
