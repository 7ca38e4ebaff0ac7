// Reads the TIFF structure inside the Exif block: the first image directory,
// where cameras store the orientation tag (0x0112), and for the colour space the
// Exif directory and its interoperability directory.
#include "media/jpeg/exif_orientation.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint16_t ORIENTATION_TAG = 0x0112;
constexpr uint16_t SHORT_TYPE = 3;
constexpr uint16_t LONG_TYPE = 4;
constexpr uint16_t ASCII_TYPE = 2;
constexpr uint16_t EXIF_DIRECTORY_TAG = 0x8769;
constexpr uint16_t COLOR_SPACE_TAG = 0xA001;
constexpr uint16_t INTEROPERABILITY_DIRECTORY_TAG = 0xA005;
constexpr uint16_t INTEROPERABILITY_INDEX_TAG = 0x0001;
constexpr uint16_t UNCALIBRATED = 0xFFFF;

// Offsets are taken from the start of the TIFF header, just after "Exif\0\0", and every multi-byte
// value is assembled in the byte order that header names.
struct TiffView {
    std::span<const uint8_t> bytes;
    bool big_endian;
};

// Fails, leaving `value` untouched, when the two bytes would run past the end, so callers can
// follow offsets from the file without checking them first.
bool read16(const TiffView& tiff, size_t at, uint16_t& value) {
    if (at + 2 > tiff.bytes.size()) return false;
    const uint8_t* p = &tiff.bytes[at];
    value = tiff.big_endian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
    return true;
}

// Joins two 16-bit halves, each already in file order: big-endian 00 00 00 08 gives first 0 and
// second 8, which makes 8; little-endian 08 00 00 00 gives first 8 and second 0, which also makes
// 8.
bool read32(const TiffView& tiff, size_t at, uint32_t& value) {
    uint16_t first = 0;
    uint16_t second = 0;
    if (!read16(tiff, at, first) || !read16(tiff, at + 2, second)) return false;
    value = tiff.big_endian ? uint32_t(first) << 16 | second : uint32_t(second) << 16 | first;
    return true;
}

// The first directory's offset sits at TIFF bytes 4 to 7. A directory is a 2-byte count followed
// by 12-byte entries holding tag, type, count and value. For a directory at 8, entry 1 starts at 8
// + 2 + 12 = 22. A SHORT value sits in the first two bytes of the value field at entry + 8.
int orientation_in_first_directory(const TiffView& tiff) {
    uint32_t directory = 0;
    uint16_t entries = 0;
    if (!read32(tiff, 4, directory) || !read16(tiff, directory, entries)) return 1;
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(directory) + 2 + 12 * i;
        uint16_t tag = 0;
        uint16_t type = 0;
        uint16_t value = 0;
        if (!read16(tiff, entry, tag) || !read16(tiff, entry + 2, type)) return 1;
        if (tag != ORIENTATION_TAG) continue;
        // Only a SHORT is accepted, and a value outside 1 to 8 is treated as 1, as is any read
        // that fails.
        if (type != SHORT_TYPE || !read16(tiff, entry + 8, value)) return 1;
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

// The offset of the entry for `tag` in the directory at `directory`; 0 when
// there is none or the directory cannot be read.
size_t find_entry(const TiffView& tiff, uint32_t directory, uint16_t tag, uint16_t type) {
    // Offset 0 can mean "none" because a real entry lies at least 2 bytes past its directory. A
    // directory of 0 comes from sub_directory when there is no pointer. The first entry with the
    // tag decides: a wrong type gives 0 without searching further.
    uint16_t entries = 0;
    if (directory == 0 || !read16(tiff, directory, entries)) return 0;
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(directory) + 2 + 12 * i;
        uint16_t found = 0;
        uint16_t found_type = 0;
        if (!read16(tiff, entry, found) || !read16(tiff, entry + 2, found_type)) return 0;
        if (found == tag) return found_type == type ? entry : 0;
    }
    return 0;
}

// The directory a pointer entry of the directory at `directory` points to; 0 when none.
uint32_t sub_directory(const TiffView& tiff, uint32_t directory, uint16_t tag) {
    // The pointer must be a LONG, and its offset is read from the entry's value field.
    const size_t entry = find_entry(tiff, directory, tag, LONG_TYPE);
    uint32_t offset = 0;
    if (entry == 0 || !read32(tiff, entry + 8, offset)) return 0;
    return offset;
}

// Needs 14 bytes: the 6-byte Exif header and the 8-byte TIFF header. The byte order must be "II"
// or start with 'M', and the magic 42 is read in that order.
bool open_tiff(std::span<const uint8_t> app1, TiffView& tiff) {
    static const uint8_t EXIF_HEADER[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < 14 || std::memcmp(app1.data(), EXIF_HEADER, 6) != 0) return false;
    tiff = TiffView{app1.subspan(6), app1[6] == 'M'};
    const bool intel = app1[6] == 'I' && app1[7] == 'I';
    uint16_t magic = 0;
    return (intel || tiff.big_endian) && read16(tiff, 2, magic) && magic == 42;
}

// Where the output pixel (x, y) of an upright picture comes from in the stored
// picture of width w and height h.
std::pair<int, int> stored_position(int orientation, int x, int y, int w, int h) {
    // For example, with orientation 6 and a stored picture 4 wide and 3 high, the output is 3 by
    // 4, and output (0, 0) comes from stored (0, 2). Orientation 1 and any unknown value map each
    // pixel to itself.
    switch (orientation) {
        case 2: return {w - 1 - x, y};
        case 3: return {w - 1 - x, h - 1 - y};
        case 4: return {x, h - 1 - y};
        case 5: return {y, x};
        case 6: return {y, h - 1 - x};
        case 7: return {w - 1 - y, h - 1 - x};
        case 8: return {w - 1 - y, x};
        default: return {x, y};
    }
}

}  // namespace

int exif_orientation(std::span<const uint8_t> app1) {
    TiffView tiff;
    if (!open_tiff(app1, tiff)) return 1;
    return orientation_in_first_directory(tiff);
}

// Follows first directory, then Exif directory, then ColorSpace, which must be 0xFFFF. After that
// it follows the interoperability directory to its index. Any missing link gives false.
bool exif_says_adobe_rgb(std::span<const uint8_t> app1) {
    TiffView tiff;
    uint32_t first = 0;
    if (!open_tiff(app1, tiff) || !read32(tiff, 4, first)) return false;
    const uint32_t exif = sub_directory(tiff, first, EXIF_DIRECTORY_TAG);
    const size_t colour_space = find_entry(tiff, exif, COLOR_SPACE_TAG, SHORT_TYPE);
    uint16_t value = 0;
    if (colour_space == 0 || !read16(tiff, colour_space + 8, value) || value != UNCALIBRATED) return false;
    const uint32_t interoperability = sub_directory(tiff, exif, INTEROPERABILITY_DIRECTORY_TAG);
    const size_t index = find_entry(tiff, interoperability, INTEROPERABILITY_INDEX_TAG, ASCII_TYPE);
    // An ASCII value of up to 4 bytes is stored inline in the value field, so the 3 compared bytes
    // are checked to lie inside the block.
    return index != 0 && index + 11 <= tiff.bytes.size() && std::memcmp(&tiff.bytes[index + 8], "R03", 3) == 0;
}

// Out-of-range orientations return an unchanged copy. The source is read as tightly packed rows,
// while the output is written in order. The buffer keeps its size, since width times height does
// not change when swapped.
Image orient_upright(const Image& image, int orientation) {
    if (orientation < 2 || orientation > 8) return image;
    const bool swapped = orientation >= 5;
    const int width = swapped ? image.height : image.width;
    const int height = swapped ? image.width : image.height;
    const int channels = channels_of(image);
    Image upright{width, height, image.depth, std::vector<uint8_t>(image.pixels.size())};
    uint8_t* out = upright.pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += channels) {
            const auto [sx, sy] = stored_position(orientation, x, y, image.width, image.height);
            std::memcpy(out, &image.pixels[(size_t(sy) * image.width + sx) * channels], channels);
        }
    }
    return upright;
}
