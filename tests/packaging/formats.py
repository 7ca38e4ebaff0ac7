"""The picture formats the game reads, as its file chooser offers them, by the
names the package texts give them (Debian package, AppStream metadata)."""
import os
import re

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# The chooser's file name endings by the name of their format.
FORMAT_OF_ENDING = {"jpg": "JPEG", "jpeg": "JPEG", "jpe": "JPEG", "jfif": "JPEG", "png": "PNG",
                    "bmp": "BMP", "webp": "WebP", "heic": "HEIC", "heif": "HEIC", "avif": "AVIF"}


def formats_the_game_reads():
    """The format names of every ending the chooser's filter offers; an ending
    this table does not know fails, so that a new format is named here too."""
    with open(os.path.join(SOURCE, "game", "messages.cpp"), encoding="utf-8") as f:
        patterns = re.search(r'CHOOSER_FILTER = "[^|"]*\|([^"]*)"', f.read()).group(1)
    endings = [pattern.removeprefix("*.").lower() for pattern in patterns.split(";")]
    unknown = [ending for ending in endings if ending not in FORMAT_OF_ENDING]
    if unknown:
        raise AssertionError(f"the chooser offers {unknown}: add their format to FORMAT_OF_ENDING")
    return sorted({FORMAT_OF_ENDING[ending] for ending in endings})


def formats_not_named(text):
    """The formats the game reads that the text does not name as a word."""
    return [name for name in formats_the_game_reads() if not re.search(rf"\b{name}\b", text)]
