// HEIC beyond the fixture table: the file's rotation and mirroring are applied
// exactly once (the turned fixtures carry the plain one's coded picture), and a
// truncated file fails cleanly.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "media/pictures.h"
#include "reference_decoders.h"

namespace {

// The pixel of `plain` (width w, height h) that lands at (x, y).
using Turn = std::function<std::pair<int, int>(int x, int y, int w, int h)>;

Image turned(const Image& plain, bool swaps_sides, const Turn& source_of) {
    auto out = *make_blank_image(swaps_sides ? plain.height : plain.width, swaps_sides ? plain.width : plain.height, plain.depth);
    const int channels = channels_of(plain);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const auto [sx, sy] = source_of(x, y, plain.width, plain.height);
            std::copy_n(&plain.pixels[(size_t(sy) * plain.width + sx) * channels], channels,
                        &out.pixels[(size_t(y) * out.width + x) * channels]);
        }
    return out;
}

TEST(HeifReader, RotationAndMirroringAreAppliedOnce) {
    const auto plain = decode_picture(fixture_bytes("lossy.heic"));
    ASSERT_TRUE(plain);
    const struct {
        const char* file;
        bool swaps_sides;
        Turn source_of;
    } cases[] = {
        // A quarter turn anticlockwise: the right edge becomes the top.
        {"rotated-90.heic", true, [](int x, int y, int w, int) { return std::pair{w - 1 - y, x}; }},
        // Mirror axis 0, as libheif and the tools built on it read it: top and bottom swap.
        {"mirrored.heic", false, [](int x, int y, int, int h) { return std::pair{x, h - 1 - y}; }},
        // Three quarter turns anticlockwise, then axis 1: left and right swap.
        {"rotated-270-mirrored.heic", true, [](int x, int y, int, int) { return std::pair{y, x}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto image = decode_picture(fixture_bytes(c.file));
        ASSERT_TRUE(image);
        const Image expected = turned(*plain, c.swaps_sides, c.source_of);
        ASSERT_EQ(image->width, expected.width);
        ASSERT_EQ(image->height, expected.height);
        EXPECT_LE(largest_difference(*image, expected), 0);
    }
}

TEST(HeifReader, TruncatedFileFailsCleanly) {
    EXPECT_FALSE(decode_picture(fixture_bytes("truncated.heic")));
    EXPECT_FALSE(load_picture_file(fixture_path("truncated.heic")));
}

}  // namespace
