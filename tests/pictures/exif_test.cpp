// The orientation tag read from an Exif block in either byte order, wherever it
// stands in the first directory; anything unreadable counts as upright. Adobe
// RGB as cameras mark it, through the Exif and interoperability directories.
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

// "Exif\0\0" and three directories: the first pointing to the Exif directory,
// which holds ColorSpace and points to the interoperability directory, which
// holds the index (four characters stored in the entry).
std::vector<uint8_t> exif_colour_block(bool little_endian, uint16_t colour_space, const char* index) {
    std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    const auto put16 = [&](uint16_t v) {
        block.push_back(uint8_t(little_endian ? v : v >> 8));
        block.push_back(uint8_t(little_endian ? v >> 8 : v));
    };
    const auto put32 = [&](uint32_t v) {
        put16(uint16_t(little_endian ? v : v >> 16));
        put16(uint16_t(little_endian ? v >> 16 : v));
    };
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count) {
        put16(tag);
        put16(type);
        put32(count);
    };
    block.push_back(little_endian ? 'I' : 'M');
    block.push_back(little_endian ? 'I' : 'M');
    put16(42);
    put32(8);
    put16(1);                           // the first directory, at 8
    entry(0x8769, LONG, 1), put32(26);  // the Exif directory
    put32(0);
    put16(2);                           // the Exif directory, at 26
    entry(0xA001, SHORT, 1), put16(colour_space), put16(0);
    entry(0xA005, LONG, 1), put32(56);  // the interoperability directory
    put32(0);
    put16(1);                           // the interoperability directory, at 56
    entry(0x0001, 2, 4);
    block.insert(block.end(), index, index + 4);
    put32(0);
    return block;
}

TEST(ExifColourSpace, AdobeRgbOnlyWhenUncalibratedWithTheAdobeIndex) {
    for (bool little_endian : {true, false}) {
        SCOPED_TRACE(little_endian ? "little-endian" : "big-endian");
        EXPECT_TRUE(exif_says_adobe_rgb(exif_colour_block(little_endian, 0xFFFF, "R03")));
        EXPECT_FALSE(exif_says_adobe_rgb(exif_colour_block(little_endian, 0xFFFF, "R98")));  // uncalibrated, not Adobe
        EXPECT_FALSE(exif_says_adobe_rgb(exif_colour_block(little_endian, 1, "R03")));       // sRGB
    }
    const std::vector<uint8_t> adobe = exif_colour_block(true, 0xFFFF, "R03");
    const size_t index_end = adobe.size() - 4 - 1;  // before the next-directory link and the index's zero
    for (size_t length = 0; length < index_end; ++length)
        EXPECT_FALSE(exif_says_adobe_rgb({adobe.data(), length})) << "cut to " << length;
    EXPECT_FALSE(exif_says_adobe_rgb(exif_block(true, {{ORIENTATION, SHORT, 6}})));
}

}  // namespace
