"""The test picture, the board as a player reads it off the screen, and a
solver that finds the clicks that put every tile home. Places are the game's
logical pixels; on the screen they are device pixels at the desktop's scale."""
import heapq
import math
import os
import struct
import zlib
from fractions import Fraction

from desktop import close_to

# The desktop scale the game is shown at (TESSAROO_E2E_SCALE: "2", "1.5").
SCALE = Fraction(os.environ.get("TESSAROO_E2E_SCALE", "1"))


def device(length):
    """A logical length or position in device pixels, rounded down as the game does."""
    return math.floor(length * SCALE)

COLUMNS, ROWS, BLANK = 4, 3, 11
BLACK = (0, 0, 0)
UNCUT = (250, 250, 0)


def square_colour(column, row):
    """Each tile of the test picture is one flat colour of its own."""
    return (40 + 60 * column, 40 + 80 * row, 200 - 40 * column)


# Where each tile of the test picture has its finest detail: columns of one
# device pixel, black and the tile's colour in turn, left of the part of the
# square that is read to tell the tiles apart.
DETAIL = (4, 30, 12, 40)  # x, y, width, height within the square, logical


def fixture_pixel(x, y):
    """The test picture at the screen's resolution, 400 x 300 logical pixels:
    a flat square per tile with a patch of one-pixel columns; the strips
    between tiles and the bottom-right square, which no tile carries, are
    yellow. (x, y) is a device pixel."""
    column = max(c for c in range(COLUMNS) if device(100 * c) <= x)
    row = max(r for r in range(ROWS) if device(100 * r) <= y)
    inside_x, inside_y = x - device(100 * column), y - device(100 * row)
    if inside_x >= device(98) or inside_y >= device(98) or (column, row) == (3, 2):
        return UNCUT
    left, top, width, height = DETAIL
    in_detail = (device(left) <= inside_x < device(left + width) and
                 device(top) <= inside_y < device(top + height))
    if in_detail and inside_x % 2 == 0:
        return BLACK
    return square_colour(column, row)


def detail_on_screen(shot, left, top, tile):
    """Whether the screen shows the tile's one-pixel columns, the tile being at
    its home cell of a board whose client area is at (left, top): along a row of
    the patch, black and the tile's colour take turns pixel by pixel."""
    x0, y0, width, _ = DETAIL
    x = left + device(100 * (tile % COLUMNS)) + device(x0)
    y = top + device(100 * (tile // COLUMNS)) + device(y0) + device(5)
    colour = square_colour(tile % COLUMNS, tile // COLUMNS)
    for k in range(device(width)):
        wanted = BLACK if k % 2 == 0 else colour
        if not close_to(shot.pixel(x + k, y), wanted, tolerance=40):
            return False
    return True


def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


def cell_centre(left, top, cell):
    return left + device(100 * (cell % COLUMNS) + 49), top + device(100 * (cell // COLUMNS) + 49)


def cells_on_screen(shot, left, top, step=2, scale=None):
    """The mean colour of each cell's square, inset from its edges (at the
    screen's scale, or at the given one)."""
    at = device if scale is None else (lambda length: math.floor(length * scale))
    return [shot.mean(left + at(100 * (c % COLUMNS) + 20), top + at(100 * (c // COLUMNS) + 20), at(58), at(58),
                      step * max(1, at(1)))
            for c in range(COLUMNS * ROWS)]


def tile_of(colour):
    """Which tile of the test picture a cell shows (11 for the black square), or None."""
    if close_to(colour, BLACK):
        return BLANK
    for tile in range(BLANK):
        if close_to(colour, square_colour(tile % COLUMNS, tile // COLUMNS)):
            return tile
    return None


def neighbours(cell):
    column, row = cell % COLUMNS, cell // COLUMNS
    if column > 0:
        yield cell - 1
    if column < COLUMNS - 1:
        yield cell + 1
    if row > 0:
        yield cell - COLUMNS
    if row < ROWS - 1:
        yield cell + COLUMNS


def distance_home(board):
    """The sum over the tiles of their steps from home (the black square left out)."""
    total = 0
    for cell, tile in enumerate(board):
        if tile != BLANK:
            total += (abs(cell % COLUMNS - tile % COLUMNS) + abs(cell // COLUMNS - tile // COLUMNS))
    return total


def solve(board):
    """The cells to click, in order, that put every tile home. A weighted best-first
    search: not the fewest moves, but a short solution found in a blink."""
    start, goal = tuple(board), tuple(range(COLUMNS * ROWS))
    came_from = {start: None}
    frontier = [(2 * distance_home(start), 0, start)]
    while frontier:
        _, moves, state = heapq.heappop(frontier)
        if state == goal:
            break
        blank = state.index(BLANK)
        for cell in neighbours(blank):
            after = list(state)
            after[blank], after[cell] = after[cell], BLANK
            after = tuple(after)
            if after not in came_from:
                came_from[after] = (state, cell)
                heapq.heappush(frontier, (moves + 1 + 2 * distance_home(after), moves + 1, after))
    if goal not in came_from:
        return None
    clicks, state = [], goal
    while came_from[state]:
        state, cell = came_from[state]
        clicks.append(cell)
    return clicks[::-1]


def after_clicks(board, clicks):
    """The board after clicking the cells in turn by the move rule."""
    board = list(board)
    for cell in clicks:
        blank = board.index(BLANK)
        if cell in neighbours(blank):
            board[blank], board[cell] = board[cell], BLANK
    return board
