// The orientation tag read from an Exif block in either byte order, wherever it
// stands in the first directory; anything unreadable counts as upright.
#include "media/jpeg/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint16_t value;
};

constexpr uint16_t ORIENTATION = 0x0112;
constexpr uint16_t SHORT = 3;
constexpr uint16_t LONG = 4;
constexpr uint16_t IMAGE_WIDTH = 0x0100;

// "Exif\0\0", a TIFF header in the given byte order, and one directory holding
// the entries, each value in the first two bytes of its value field.
std::vector<uint8_t> exif_block(bool little_endian, const std::vector<Entry>& entries) {
    std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    const auto put16 = [&](uint16_t v) {
        if (little_endian) {
            block.push_back(uint8_t(v));
            block.push_back(uint8_t(v >> 8));
        } else {
            block.push_back(uint8_t(v >> 8));
            block.push_back(uint8_t(v));
        }
    };
    const auto put32 = [&](uint32_t v) {
        if (little_endian) {
            put16(uint16_t(v));
            put16(uint16_t(v >> 16));
        } else {
            put16(uint16_t(v >> 16));
            put16(uint16_t(v));
        }
    };
    block.push_back(little_endian ? 'I' : 'M');
    block.push_back(little_endian ? 'I' : 'M');
    put16(42);
    put32(8);
    put16(uint16_t(entries.size()));
    for (const Entry& entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(1);
        put16(entry.value);
        put16(0);
    }
    put32(0);
    return block;
}

TEST(ExifOrientation, EveryValueInEitherByteOrder) {
    for (bool little_endian : {true, false})
        for (uint16_t value = 1; value <= 8; ++value) {
            SCOPED_TRACE((little_endian ? "II, " : "MM, ") + std::to_string(value));
            EXPECT_EQ(exif_orientation(exif_block(little_endian, {{ORIENTATION, SHORT, value}})), value);
        }
}

TEST(ExifOrientation, TagFoundAfterOthersAndUnreadableBlocksAreUpright) {
    const std::vector<uint8_t> after_width = exif_block(true, {{IMAGE_WIDTH, SHORT, 640}, {ORIENTATION, SHORT, 6}});
    std::vector<uint8_t> cut_short = after_width;
    cut_short.resize(cut_short.size() - 8);  // the orientation's value field is gone
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        int orientation;
    };
    const std::vector<Case> cases = {
        {"after another tag", after_width, 6},
        {"cut short inside the entry", cut_short, 1},
        {"no orientation tag", exif_block(true, {{IMAGE_WIDTH, SHORT, 6}}), 1},
        {"value out of range", exif_block(true, {{ORIENTATION, SHORT, 9}}), 1},
        {"value zero", exif_block(false, {{ORIENTATION, SHORT, 0}}), 1},
        {"not a short", exif_block(true, {{ORIENTATION, LONG, 6}}), 1},
        {"header only", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0}, 1},
        {"empty", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exif_orientation(c.block), c.orientation);
    }
}

}  // namespace
