#!/usr/bin/env python3
"""The colour-box table: every file in tests/fixtures/pictures/colours/ loaded
by picture-check both ways (as the game loads the player's picture, which
averages a large picture in its decoded planes, and --whole: decoded at full
size, then scaled) against the format's own decoder (avifdec at 16 bits for
AVIF, heif-convert for HEIC), whose picture ImageMagick area-averages to the
board's 400 x 300 (-scale). Each channel's mean difference over the picture is
taken; the worst channel must be within 1.5 levels on both paths.

Two pictures with alpha are checked the same way, as the game loads them (a
picture with alpha is never averaged, and is scaled with the Mitchell filter,
as ImageMagick's -resize scales the reference): the sequence-only AVIF shows
its first frame (every channel), and the AVIF whose alpha is coded in limited
range shows it expanded (the alpha channel; ImageMagick weighs colours by
alpha when it resizes, the game does not).

The format fixtures (tests/fixtures/pictures/: WebP, HEIC and AVIF, turned,
mirrored, with alpha, deeper, animated) are decoded by picture-check and kept
at their size (--decoded): the size line must be the one given, and each
sample within the case's tolerance of the format's own decoder (dwebp, of an
animation's first frame taken out by webpmux; heif-convert; avifdec).

    colour-check.py PICTURE_CHECK [ARGUMENT...]

PICTURE_CHECK and its first arguments form the command that runs picture-check
(under Wine: the Wine wrapper, then picture-check.exe). Prints the table of
figures; exits 1 when a case fails, 77 when a tool is missing (1 where
TESSAROO_NO_SKIPS forbids skips).
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

PICTURES = Path(__file__).resolve().parent.parent / "fixtures/pictures"
FIXTURES = PICTURES / "colours"
# file: the channels compared (red, green, blue, alpha)
WITH_ALPHA = {"sequence-only.avif": (0, 1, 2, 3), "alpha-limited.avif": (3,)}
LIMIT = 1.5
WIDTH, HEIGHT = 400, 300
# file: picture-check's line, the reference decoder and the largest sample
# difference allowed against it (0 where the decoders agree exactly; heif-convert
# gives the 10-bit HEIC at 16 bits, avifdec converts colours its own way)
FORMATS = {
    "lossy.webp": ("ok 96x64 24", "dwebp", 0),
    "lossless.webp": ("ok 96x64 24", "dwebp", 0),
    "alpha.webp": ("ok 96x64 32", "dwebp", 0),
    "alpha-lossless.webp": ("ok 96x64 32", "dwebp", 0),
    "grey.webp": ("ok 96x64 24", "dwebp", 0),
    "animated.webp": ("ok 96x64 24", "dwebp", 0),
    "animated-offset.webp": ("ok 96x64 32", None, 0),  # a smaller first frame on the canvas
    "truncated.webp": ("ok 96x64 24", None, 0),  # the rows that came; dwebp takes none
    "lossy.heic": ("ok 96x64 24", "heif-convert", 0),
    "alpha.heic": ("ok 96x64 32", "heif-convert", 0),
    "grey.heic": ("ok 96x64 24", "heif-convert", 0),
    "10-bit.heic": ("ok 96x64 24", "heif-convert", 1),
    "rotated-90.heic": ("ok 64x96 24", "heif-convert", 0),
    "mirrored.heic": ("ok 96x64 24", "heif-convert", 0),
    "rotated-270-mirrored.heic": ("ok 64x96 24", "heif-convert", 0),
    "truncated.heic": ("fail", None, 0),
    "lossy.avif": ("ok 96x64 24", "avifdec", 2),
    "alpha.avif": ("ok 96x64 32", "avifdec", 2),
    "grey.avif": ("ok 96x64 24", "avifdec", 2),
    "10-bit.avif": ("ok 96x64 24", "avifdec", 2),
    "sequence-only.avif": ("ok 96x64 32", "avifdec", 2),
    "alpha-limited.avif": ("ok 96x64 32", "avifdec", 2),
}


def reference(path, scratch, alpha=False):
    """The reference decoder's picture at the board's size, as floats in levels:
    RGB area-averaged, or RGBA resized with the Mitchell filter."""
    png = scratch / "reference.png"
    command = ["avifdec", "-d", "16", str(path), str(png)] if path.suffix == ".avif" else \
              ["heif-convert", str(path), str(png)]
    subprocess.run(command, check=True, capture_output=True)
    scaling = ["-filter", "Mitchell", "-resize"] if alpha else ["-alpha", "off", "-scale"]
    raw = subprocess.run(["convert", str(png), "-colorspace", "sRGB", *scaling, f"{WIDTH}x{HEIGHT}!",
                          "-depth", "16", "-endian", "MSB", "rgba:-" if alpha else "rgb:-"],
                         check=True, capture_output=True).stdout
    return [(raw[i] << 8 | raw[i + 1]) / 257.0 for i in range(0, len(raw), 2)]


def read_pam(path, channels=(0, 1, 2), expected_size=(WIDTH, HEIGHT)):
    data = path.read_bytes()
    end = data.index(b"ENDHDR\n") + 7
    words = data[:end].decode().split()
    size = int(words[words.index("WIDTH") + 1]), int(words[words.index("HEIGHT") + 1])
    depth = int(words[words.index("DEPTH") + 1])
    if size != expected_size:
        return None
    if depth < len(channels):
        return None
    pixels = data[end:]
    return [pixels[i + c] for i in range(0, len(pixels), depth) for c in channels]


def ours(check, path, whole, scratch, channels=(0, 1, 2)):
    out = scratch / ("whole.pam" if whole else "game.pam")
    command = [*check, *(["--whole"] if whole else []), str(path), str(out)]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout.startswith("ok "):
        return None
    return read_pam(out, channels)


def decoded_by(tool, path, scratch):
    """The reference decoder's picture at its own size, 8-bit RGBA samples."""
    if tool == "dwebp" and path.name.startswith("animated"):
        frame = scratch / "frame.webp"
        subprocess.run(["webpmux", "-get", "frame", "1", str(path), "-o", str(frame)], check=True,
                       capture_output=True)
        path = frame
    out = scratch / ("reference.pam" if tool == "dwebp" else "reference.png")
    command = {"dwebp": ["dwebp", "-quiet", "-pam", str(path), "-o", str(out)],
               "heif-convert": ["heif-convert", str(path), str(out)],
               "avifdec": ["avifdec", "-d", "8", str(path), str(out)]}[tool]
    subprocess.run(command, check=True, capture_output=True)
    return subprocess.run(["convert", str(out), "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout


def format_case(check, name, scratch):
    """What is wrong with picture-check's load of a format fixture, or None."""
    line, tool, tolerance = FORMATS[name]
    out = scratch / "decoded.pam"
    done = subprocess.run([*check, "--decoded", str(PICTURES / name), str(out)], capture_output=True, text=True)
    said = done.stdout.strip()
    if said != line:
        return f"said {said!r}, not {line!r}"
    if tool is None:
        return None
    size = tuple(int(n) for n in line.split()[1].split("x"))
    channels = (0, 1, 2, 3) if line.endswith(" 32") else (0, 1, 2)
    got = read_pam(out, channels, size)
    expected = decoded_by(tool, PICTURES / name, scratch)
    expected = [expected[i + c] for i in range(0, len(expected), 4) for c in channels]
    if got is None or len(got) != len(expected):
        return "no picture of the size written"
    worst = max(abs(a - b) for a, b in zip(got, expected))
    return f"a sample {worst} levels from {tool}'s" if worst > tolerance else None


def worst_channel(a, b, channels=3):
    sums = [0.0] * channels
    for i, (x, y) in enumerate(zip(a, b)):
        sums[i % channels] += abs(x - y)
    return max(sums) / (len(a) / channels)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    missing = [tool for tool in ("avifdec", "heif-convert", "dwebp", "webpmux", "convert")
               if shutil.which(tool) is None]
    if missing:
        if os.environ.get("TESSAROO_NO_SKIPS"):  # the test command installed them
            sys.exit(f"colour-check: failed, missing {', '.join(missing)}")
        print(f"colour-check: skipped, needs {', '.join(missing)} (tools/install-deps.sh --test)")
        sys.exit(77)
    check = sys.argv[1:]
    failed = 0
    print(f"{'file':40} {'game':>7} {'whole':>7}   worst channel's mean difference, levels")
    for path in sorted(FIXTURES.iterdir()):
        with tempfile.TemporaryDirectory() as folder:
            scratch = Path(folder)
            expected = reference(path, scratch)
            figures = []
            for whole in (False, True):
                got = ours(check, path, whole, scratch)
                figures.append(None if got is None else worst_channel(got, expected))
        bad = any(f is None or f > LIMIT for f in figures)
        failed += bad
        shown = ["failed" if f is None else f"{f:.2f}" for f in figures]
        print(f"{path.name:40} {shown[0]:>7} {shown[1]:>7}{'   over the limit' if bad else ''}")
    for name, channels in WITH_ALPHA.items():
        with tempfile.TemporaryDirectory() as folder:
            scratch = Path(folder)
            expected = reference(PICTURES / name, scratch, alpha=True)
            expected = [expected[i + c] for i in range(0, len(expected), 4) for c in channels]
            got = ours(check, PICTURES / name, False, scratch, channels)
        figure = None if got is None else worst_channel(got, expected, len(channels))
        bad = figure is None or figure > LIMIT
        failed += bad
        shown = "failed" if figure is None else f"{figure:.2f}"
        print(f"{name:40} {shown:>7} {'':>7}{'   over the limit' if bad else ''}")
    for name in FORMATS:
        with tempfile.TemporaryDirectory() as folder:
            wrong = format_case(check, name, Path(folder))
        failed += wrong is not None
        print(f"{name:40} {'ok' if wrong is None else wrong:>7}")
    total = len(list(FIXTURES.iterdir())) + len(WITH_ALPHA) + len(FORMATS)
    print(f"{total - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
