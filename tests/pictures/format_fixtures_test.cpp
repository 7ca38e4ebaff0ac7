// The WebP, HEIC and AVIF fixtures: each loads from memory and from a file with
// its size and depth, matches Debian's own decoder of that format, and reaches
// the board as decoding it whole and scaling it does; picture-check agrees.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "media/pictures.h"
#include "media/resampling/scaling.h"
#include "reference_decoders.h"

namespace {

struct FixtureCase {
    const char* file;
    int width;
    int height;
    int depth;
    const char* reference;   // the independent decoder; for an animation, of its first frame
    int tolerance;           // largest sample difference allowed against it
    bool grey = false;       // three equal channels in every pixel
};

// Lossless WebP and 8-bit HEIC come out exactly as the reference tools give
// them. The 10-bit HEIC is reduced to 8 bits by rounding here and by cutting in
// the PNG reader that reads heif-convert's 16-bit output. avifdec converts
// colours with its own arithmetic, so it may differ by a level or two.
const FixtureCase CASES[] = {
    {"lossy.webp", 96, 64, 24, "dwebp", 0},
    {"lossless.webp", 96, 64, 24, "dwebp", 0},
    {"alpha.webp", 96, 64, 32, "dwebp", 0},
    {"alpha-lossless.webp", 96, 64, 32, "dwebp", 0},
    {"grey.webp", 96, 64, 24, "dwebp", 0},
    {"animated.webp", 96, 64, 24, "dwebp", 0},
    {"lossy.heic", 96, 64, 24, "heif-convert", 0},
    {"alpha.heic", 96, 64, 32, "heif-convert", 0},
    {"grey.heic", 96, 64, 24, "heif-convert", 0, true},
    {"10-bit.heic", 96, 64, 24, "heif-convert", 1},
    {"rotated-90.heic", 64, 96, 24, "heif-convert", 0},
    {"mirrored.heic", 96, 64, 24, "heif-convert", 0},
    {"rotated-270-mirrored.heic", 64, 96, 24, "heif-convert", 0},
    {"lossy.avif", 96, 64, 24, "avifdec", 2},
    {"alpha.avif", 96, 64, 32, "avifdec", 2},
    {"grey.avif", 96, 64, 24, "avifdec", 2, true},
    {"10-bit.avif", 96, 64, 24, "avifdec", 2},
    {"sequence-only.avif", 96, 64, 32, "avifdec", 2},  // tracks only (colour and alpha): the first frame
    {"alpha-limited.avif", 96, 64, 32, "avifdec", 2},  // alpha expanded from 16..235
};

bool channels_equal(const Image& image) {
    for (size_t p = 0; p < size_t(image.width) * image.height; ++p) {
        const uint8_t* pixel = &image.pixels[p * channels_of(image)];
        if (pixel[0] != pixel[1] || pixel[1] != pixel[2]) return false;
    }
    return true;
}

// An animation's first frame, taken out as a still picture by webpmux.
std::string first_frame_of(const std::string& path) {
    const std::string still = scratch_folder() + "/frame.webp";
    return std::system(("webpmux -get frame 1 '" + path + "' -o '" + still + "' >/dev/null 2>&1").c_str()) == 0 ? still : "";
}

std::optional<Image> reference_of(const FixtureCase& c) {
    std::string path = fixture_path(c.file);
    if (std::string(c.file).starts_with("animated")) path = first_frame_of(path);
    return decode_with(c.reference, path);
}

TEST(FormatFixtures, DecodeLikeTheFormatsOwnDecoders) {
    SKIP_WITHOUT_TOOLS("dwebp", "webpmux", "heif-convert", "avifdec");
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.file);
        const auto image = decode_picture(fixture_bytes(c.file));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->depth, c.depth);
        const auto reference = reference_of(c);
        ASSERT_TRUE(reference);
        ASSERT_EQ(reference->width, c.width);
        ASSERT_EQ(reference->height, c.height);
        EXPECT_LE(largest_difference(*image, *reference), c.tolerance);
        if (c.grey) {
            EXPECT_TRUE(channels_equal(*image));
        }
    }
}

TEST(FormatFixtures, FilesReachTheBoardAsTheWholePictureScaled) {
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.file);
        const auto whole = decode_picture(fixture_bytes(c.file));
        ASSERT_TRUE(whole);
        ASSERT_TRUE(load_picture_file(fixture_path(c.file)));
        EXPECT_EQ(loaded_picture_size().width, c.width);
        EXPECT_EQ(loaded_picture_size().height, c.height);
        scale_working_picture();
        EXPECT_EQ(image_at(WORKING_PICTURE)->depth, c.depth);
        EXPECT_EQ(image_at(WORKING_PICTURE)->pixels, resample_picture(*whole, 400, 300).pixels);
    }
}

TEST(FormatFixtures, PictureCheckReportsSizeAndDepth) {
    for (const auto& c : CASES) {
        const std::string expected =
            "ok " + std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.depth) + "\n";
        EXPECT_EQ(output_of(std::string(PICTURE_CHECK) + " '" + fixture_path(c.file) + "'"), expected) << c.file;
    }
    EXPECT_EQ(output_of(std::string(PICTURE_CHECK) + " '" + fixture_path("truncated.heic") + "'"), "fail\n");
    EXPECT_EQ(output_of(std::string(PICTURE_CHECK) + " '" + fixture_path("truncated.webp") + "'"), "ok 96x64 24\n");
}

}  // namespace
