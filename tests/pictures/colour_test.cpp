// Colour spaces the tables of colour-space-check.py do not reach: the code
// points left alone, PNG's gAMA alone (against the formula), and profiles cut
// short or damaged.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <cmath>

#include "media/colour/picture_colour.h"
#include "media/png/png_reader.h"
#include "tests/pictures/fixtures.h"

namespace {

TEST(PictureColour, CodePointsOfSrgbHdrOrNothingKnownLeaveThePictureUntagged) {
    struct Case {
        int primaries, transfer;
        ColourKind kind;
    };
    const Case cases[] = {
        {1, 13, ColourKind::UNTAGGED},   // sRGB
        {2, 2, ColourKind::UNTAGGED},    // unspecified
        {2, 13, ColourKind::UNTAGGED},
        {9, 16, ColourKind::UNTAGGED},   // PQ
        {12, 18, ColourKind::UNTAGGED},  // HLG
        {200, 200, ColourKind::UNTAGGED},
        {12, 13, ColourKind::PRIMARIES},  // Display P3
        {12, 2, ColourKind::PRIMARIES},
        {1, 1, ColourKind::PRIMARIES},    // BT.709 transfer
        {2, 8, ColourKind::PRIMARIES},    // linear
    };
    // sRGB, unspecified, PQ, HLG and unknown code points leave the picture untagged. Any other
    // primaries or transfer need a conversion, so 2/13 stays untagged while 2/8 (linear) is
    // tagged.
    for (const Case& c : cases)
        EXPECT_EQ(colour_from_code_points(c.primaries, c.transfer).kind, c.kind)
            << c.primaries << "/" << c.transfer;
}

// A chunk is a big-endian length, a four-byte type, the data, and a CRC over type and data. It
// goes after the 8-byte signature and the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC),
// ahead of the image data.
std::vector<uint8_t> with_chunk_after_header(std::vector<uint8_t> png, const char* kind, std::vector<uint8_t> data) {
    std::vector<uint8_t> chunk = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                                  uint8_t(data.size())};
    chunk.insert(chunk.end(), kind, kind + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(crc >> shift));
    const size_t after_header = 8 + 25;
    png.insert(png.begin() + std::ptrdiff_t(after_header), chunk.begin(), chunk.end());
    return png;
}

// The sRGB encoding curve. For example, linear 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354,
// which times 255 rounds to level 188.
int srgb_level(double linear) {
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return int(std::lround(v * 255));
}

// A ramp of greys with gAMA 1/1.8 and no other colour chunk, as RGB and as grey.
TEST(PictureColour, PngGammaAloneDecodesWithItsCurve) {
    PngPicture rgb;
    rgb.width = 256, rgb.height = 1, rgb.color_type = 2;
    PngPicture grey = rgb;
    grey.color_type = 0;
    for (int v = 0; v < 256; ++v) {
        rgb.samples.insert(rgb.samples.end(), {uint16_t(v), uint16_t(v), uint16_t(v)});
        grey.samples.push_back(uint16_t(v));
    }
    // gAMA stores the file's gamma times 100000, so 55556 is 0.55556 = 1/1.8. Decoding therefore
    // raises each level to the power 1.8 before re-encoding it as sRGB.
    const uint32_t gamma = 55556;  // 1/1.8
    const std::vector<uint8_t> chunk = {uint8_t(gamma >> 24), uint8_t(gamma >> 16), uint8_t(gamma >> 8), uint8_t(gamma)};
    for (const PngPicture& picture : {rgb, grey}) {
        const auto image = read_png(with_chunk_after_header(encode_png(picture), "gAMA", chunk));
        ASSERT_TRUE(image);
        for (int v = 0; v < 256; ++v) {
            const int expected = srgb_level(std::pow(v / 255.0, 1.8));
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(image->pixels[size_t(v) * 3 + size_t(c)], expected, 1) << "level " << v;
        }
    }
}

std::vector<uint8_t> display_p3_profile() {
    const cmsCIExyY white{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    // These are lcms parametric curve type 4 parameters (gamma, a, b, c, d). They give Y = (aX +
    // b)^gamma for X >= d and Y = cX below, which is the sRGB curve, so only the primaries differ
    // from sRGB.
    const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, p);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    // The first save, with a null buffer, only reports the size needed. The second writes the
    // profile into a buffer of that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// A profile cut short anywhere is not used. One damaged in any byte may be
// used or not; the conversion must end and stay within the picture (which the
// sanitizer build checks).
TEST(PictureColour, ProfilesCutShortOrDamagedAreHandledAsUntagged) {
    const std::vector<uint8_t> profile = display_p3_profile();
    const Image original = photo_like(64, 48, 24);
    Image image = original;
    // The intact profile must change the pixels. This shows that the profile is really used, so
    // the unchanged pixels after the cut profiles show they were refused rather than ignored.
    ASSERT_TRUE(convert_to_srgb(image, colour_from_profile(profile)));
    EXPECT_NE(image.pixels, original.pixels);
    // Lengths 0, 7, 14 and onwards up to just short of the whole profile are tried. Each must fail
    // and leave every pixel as it was.
    for (size_t length = 0; length < profile.size(); length += 7) {
        Image cut = original;
        EXPECT_FALSE(convert_to_srgb(cut, colour_from_profile({profile.data(), length}))) << length;
        EXPECT_EQ(cut.pixels, original.pixels);
    }
    // XOR with 0xA5 flips four bits of one byte at a time across the whole profile. The result of
    // the conversion is ignored; only the loop ending and the unchanged buffer size are checked.
    for (size_t at = 0; at < profile.size(); ++at) {
        std::vector<uint8_t> damaged = profile;
        damaged[at] ^= 0xA5;
        Image converted = original;
        convert_to_srgb(converted, colour_from_profile(damaged));
        ASSERT_EQ(converted.pixels.size(), original.pixels.size());
    }
}

}  // namespace
