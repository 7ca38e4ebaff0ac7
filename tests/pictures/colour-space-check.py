#!/usr/bin/env python3
"""The colour-space table: every file in tests/fixtures/pictures/colour-spaces/
loaded by picture-check both ways (as the game loads the player's picture, and
--whole) against Little CMS's conversion of the same file to sRGB, made by
ImageMagick (-intent Perceptual -profile sRGB.icc), its picture area-averaged
to the board's 400 x 300 (-scale). The formats ImageMagick does not read
(WebP, HEIC, AVIF) are decoded first by dwebp, heif-convert and avifdec, which
keep an ICC profile as the PNG's iCCP. A file whose colours are described
without a profile (Exif's Adobe RGB, PNG cHRM/gAMA and cICP, nclx) is given
the profile from Debian's colord-data that describes the same colour space.

Each channel's mean difference is taken; the worst channel must be within the
file's limit (LUT-based profiles convert differently with each intent), and
the two paths within 1 level of each other. Bad profiles are compared with
the file read as untagged. The controls (an sRGB profile, an sRGB chunk) must
come out byte-identical to the same file with that information removed.

    colour-space-check.py PICTURE_CHECK [ARGUMENT...]

Exits 1 when a case fails, 77 when a tool or profile is missing.
"""

import importlib.util
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures/pictures/colour-spaces"
COLORD = Path("/usr/share/color/icc/colord")
SRGB = COLORD / "sRGB.icc"
WIDTH, HEIGHT = 400, 300
EMBEDDED, UNTAGGED = "embedded", "untagged"
MATRIX, LUT = 2.0, 8.0
PATHS_LIMIT = 1.0

spec = importlib.util.spec_from_file_location("colour_check", HERE / "colour-check.py")
colour_check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(colour_check)

# file: (the colour space the reference takes, limit in levels)
CASES = {
    "jpeg-icc-adobe-rgb.jpg": (EMBEDDED, MATRIX),
    "jpeg-exif-adobe-rgb.jpg": (COLORD / "AdobeRGB1998.icc", MATRIX),
    "jpeg-grey-icc.jpg": (EMBEDDED, MATRIX),
    "jpeg-cmyk-icc.jpg": (EMBEDDED, LUT),
    "jpeg-bad-cmyk-profile.jpg": (UNTAGGED, MATRIX),
    "jpeg-bad-truncated-profile.jpg": (UNTAGGED, MATRIX),
    "png-iccp-prophoto.png": (EMBEDDED, MATRIX),
    "png-iccp-swapped-alpha.png": (EMBEDDED, MATRIX),
    "png-chrm-gama-prophoto.png": (COLORD / "ProPhotoRGB.icc", MATRIX),
    "png-cicp-pal-gamma-2.2.png": (COLORD / "PAL-RGB.icc", MATRIX),
    "png-bad-grey-profile.png": (UNTAGGED, MATRIX),
    "png-bad-oversized-profile.png": (UNTAGGED, MATRIX),
    "webp-icc-wide-gamut.webp": (EMBEDDED, MATRIX),
    "avif-icc-adobe-rgb-and-nclx.avif": (EMBEDDED, MATRIX),
    "avif-nclx-pal-gamma-2.2.avif": (COLORD / "PAL-RGB.icc", MATRIX),
    "heic-nclx-bt709.heic": (COLORD / "Rec709.icc", MATRIX),
    "heic-icc-wide-gamut.heic": (EMBEDDED, MATRIX),
}
# The RGBA fixture has the board's size: compared unscaled, alpha included.
WITH_ALPHA = {"png-iccp-swapped-alpha.png"}
CONTROLS = ["jpeg-srgb-icc.jpg", "png-srgb-chunk.png"]


def decoded(path, scratch):
    """A file ImageMagick reads: the file itself, or its decoder's PNG."""
    png = scratch / "decoded.png"
    if path.suffix == ".avif":
        subprocess.run(["avifdec", "-d", "16", str(path), str(png)], check=True, capture_output=True)
    elif path.suffix == ".heic":
        subprocess.run(["heif-convert", str(path), str(png)], check=True, capture_output=True)
    elif path.suffix == ".webp":
        subprocess.run(["dwebp", "-quiet", str(path), "-o", str(png)], check=True, capture_output=True)
        icc = scratch / "webp.icc"
        subprocess.run(["webpmux", "-get", "icc", str(path), "-o", str(icc)], check=True, capture_output=True)
        return png, icc
    else:
        return path, None
    return png, None


def reference(path, space, scratch, alpha):
    source, webp_icc = decoded(path, scratch)
    if space == UNTAGGED:
        profiles = ["+profile", "*"]
    elif space == EMBEDDED:
        profiles = ["-profile", str(webp_icc)] if webp_icc else []
        profiles += ["-intent", "Perceptual", "-profile", str(SRGB)]
    else:
        profiles = ["+profile", "*", "-profile", str(space), "-intent", "Perceptual", "-profile", str(SRGB)]
    scaling = [] if alpha else ["-alpha", "off", "-scale", f"{WIDTH}x{HEIGHT}!"]
    raw = subprocess.run(["convert", str(source), *profiles, "-colorspace", "sRGB", *scaling, "-depth", "16",
                          "-endian", "MSB", "rgba:-" if alpha else "rgb:-"], check=True, capture_output=True).stdout
    return [(raw[i] << 8 | raw[i + 1]) / 257.0 for i in range(0, len(raw), 2)]


def without_colour(path, scratch):
    """The control with its colour information removed, pixels untouched."""
    out = scratch / f"untagged{path.suffix}"
    if path.suffix == ".jpg":
        subprocess.run(["exiftool", "-q", "-icc_profile=", "-o", str(out), str(path)], check=True, capture_output=True)
        return out
    data, kept, at = path.read_bytes(), bytearray(), 8
    kept += data[:8]
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        if data[at + 4:at + 8] != b"sRGB":
            kept += data[at:at + 12 + length]
        at += 12 + length
    out.write_bytes(bytes(kept))
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tools = ("avifdec", "heif-convert", "dwebp", "webpmux", "convert", "exiftool")
    missing = [tool for tool in tools if shutil.which(tool) is None]
    missing += [str(p) for p in (SRGB, *(s for s, _ in CASES.values() if isinstance(s, Path))) if not p.exists()]
    if missing:
        print(f"colour-space-check: skipped, needs {', '.join(missing)} (tools/install-deps.sh --test)")
        sys.exit(77)
    check = sys.argv[1:]
    failed = 0
    print(f"{'file':36} {'game':>7} {'whole':>7} {'paths':>7} {'limit':>6}   worst channel's mean difference, levels")
    for name, (space, limit) in CASES.items():
        alpha = name in WITH_ALPHA
        channels = (0, 1, 2, 3) if alpha else (0, 1, 2)
        with tempfile.TemporaryDirectory() as folder:
            scratch = Path(folder)
            expected = reference(FIXTURES / name, space, scratch, alpha)
            got = [colour_check.ours(check, FIXTURES / name, whole, scratch, channels) for whole in (False, True)]
        figures = [None if g is None else colour_check.worst_channel(g, expected, len(channels)) for g in got]
        paths = None if None in got else colour_check.worst_channel(got[0], got[1], len(channels))
        bad = any(f is None or f > limit for f in figures) or paths is None or paths > PATHS_LIMIT
        failed += bad
        shown = ["failed" if f is None else f"{f:.2f}" for f in (*figures, paths)]
        print(f"{name:36} {shown[0]:>7} {shown[1]:>7} {shown[2]:>7} {limit:>6.1f}{'   over the limit' if bad else ''}")
    for name in CONTROLS:
        with tempfile.TemporaryDirectory() as folder:
            scratch = Path(folder)
            plain = without_colour(FIXTURES / name, scratch)
            same = True
            for whole in (False, True):
                tagged = colour_check.ours(check, FIXTURES / name, whole, scratch)
                untagged = colour_check.ours(check, plain, whole, scratch)
                same = same and tagged is not None and tagged == untagged
        failed += not same
        print(f"{name:36} {'identical to untagged' if same else 'differs from untagged'}")
    total = len(CASES) + len(CONTROLS)
    print(f"{total - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
