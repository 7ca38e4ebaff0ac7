// HEIC beyond the fixture table: the file's rotation and mirroring are applied
// exactly once (the turned fixtures carry the plain one's coded picture); a large
// picture averaged to the board from its YCbCr planes stays faithful to decoding
// it whole; a truncated file fails cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "fixtures.h"
#include "media/pictures.h"
#include "media/resampling/scaling.h"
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

// The picture written as a PNG (16 bits a sample when `deep`; only the red
// channel when `grey`) and encoded by an encoder whose command ends in the
// input's and the output's paths.
std::vector<uint8_t> encoded_by_tool(const Image& picture, bool deep, bool grey, const std::string& command) {
    PngPicture png;
    png.width = picture.width;
    png.height = picture.height;
    png.color_type = grey ? 0 : 2;
    png.bit_depth = deep ? 16 : 8;
    for (size_t i = 0; i < picture.pixels.size(); i += grey ? 3 : 1)
        png.samples.push_back(deep ? uint16_t(picture.pixels[i] * 257) : picture.pixels[i]);
    const std::string source = write_file("source.png", encode_png(png));
    const std::string out = source + ".out";
    if (std::system((command + " '" + source + "' '" + out + "' >/dev/null 2>&1").c_str()) != 0) return {};
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double largest_channel_mean_difference(const Image& a, const Image& b) {
    double sums[3] = {};
    for (size_t i = 0; i < a.pixels.size(); ++i) sums[i % 3] += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return *std::max_element(sums, sums + 3) / (double(a.width) * a.height);
}

TEST(HeifReader, LargePicturesAveragedFromTheirPlanesStayFaithful) {
    SKIP_WITHOUT_TOOLS("heif-enc", "avifenc");
    const Image picture = photo_like(1000, 700, 24);
    const struct {
        const char* name;
        bool deep;
        bool grey;
        const char* command;
    } cases[] = {
        {"large.heic", false, false, "sh -c 'heif-enc -q 90 \"$0\" -o \"$1\"'"},
        {"large-10-bit.heic", true, false, "sh -c 'heif-enc -q 90 -b 10 \"$0\" -o \"$1\"'"},
        {"large-grey.heic", false, true, "sh -c 'heif-enc -q 90 \"$0\" -o \"$1\"'"},
        {"large.avif", false, false, "avifenc -s 9 --min 5 --max 10"},
        {"large-10-bit.avif", true, false, "avifenc -s 9 --min 5 --max 10 -d 10"},
        {"large-grey.avif", false, true, "avifenc -s 9 --min 5 --max 10 -y 400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = encoded_by_tool(picture, c.deep, c.grey, c.command);
        ASSERT_FALSE(bytes.empty());
        const auto whole = decode_picture(bytes);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(load_picture_file(write_file(c.name, bytes)));
        EXPECT_EQ(loaded_picture_size().width, 1000);
        EXPECT_EQ(loaded_picture_size().height, 700);
        scale_working_picture();
        const auto board = image_at(WORKING_PICTURE);
        EXPECT_LE(largest_channel_mean_difference(*board, resample_picture(*whole, 400, 300)), 1.0);
        for (size_t i = 0; c.grey && i < board->pixels.size(); i += 3)
            ASSERT_TRUE(board->pixels[i] == board->pixels[i + 1] && board->pixels[i] == board->pixels[i + 2]) << i;
    }
}

TEST(HeifReader, TruncatedFileFailsCleanly) {
    EXPECT_FALSE(decode_picture(fixture_bytes("truncated.heic")));
    EXPECT_FALSE(load_picture_file(fixture_path("truncated.heic")));
}

}  // namespace
