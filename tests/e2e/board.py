"""The test picture, the board as a player reads it off the screen, and a
solver that finds the clicks that put every tile home."""
import heapq
import struct
import zlib

from desktop import close_to

COLUMNS, ROWS, BLANK = 4, 3, 11
BLACK = (0, 0, 0)
UNCUT = (250, 250, 0)


def square_colour(column, row):
    """Each tile of the test picture is one flat colour of its own."""
    return (40 + 60 * column, 40 + 80 * row, 200 - 40 * column)


def fixture_pixel(x, y):
    """The 400 x 300 test picture: a flat square per tile; the strips between
    tiles and the bottom-right square, which no tile carries, are yellow."""
    column, row = x // 100, y // 100
    if x % 100 >= 98 or y % 100 >= 98 or (column, row) == (3, 2):
        return UNCUT
    return square_colour(column, row)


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
    return left + 100 * (cell % COLUMNS) + 49, top + 100 * (cell // COLUMNS) + 49


def cells_on_screen(shot, left, top, step=2):
    """The mean colour of each cell's square, inset from its edges."""
    return [shot.mean(left + 100 * (c % COLUMNS) + 20, top + 100 * (c // COLUMNS) + 20, 58, 58, step)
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
