// WebP beyond the fixture table: a large opaque picture is decoded straight to
// the board's size, and stays faithful to decoding it whole; an animation's
// first frame sits on its canvas; a truncated file keeps the rows decoded.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"
#include "media/pictures.h"
#include "media/resampling/scaling.h"
#include "media/webp/webp_reader.h"
#include "reference_decoders.h"

namespace {

double largest_channel_mean_difference(const Image& a, const Image& b) {
    double sums[4] = {};
    const int channels = channels_of(a);
    for (size_t i = 0; i < a.pixels.size(); ++i) sums[i % channels] += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return *std::max_element(sums, sums + channels) / (double(a.width) * a.height);
}

TEST(WebpReader, LargeOpaquePicturesAreDecodedReducedAndStayFaithful) {
    const struct {
        const char* name;
        int width, height;
        bool lossless;
    } cases[] = {
        {"lossy 1800 x 1350", 1800, 1350, false},
        {"lossless 1800 x 1350", 1800, 1350, true},
        {"lossy 3001 x 950, squeezed differently on each axis", 3001, 950, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = encode_webp(photo_like(c.width, c.height, 24), c.lossless);
        const auto reduced = read_webp_for(bytes, 400, 300);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(reduced->image.width, 1200);  // never the whole picture
        EXPECT_EQ(reduced->image.height, 900);
        ASSERT_TRUE(load_picture_file(write_file("big.webp", bytes)));
        EXPECT_EQ(loaded_picture_size().width, c.width);
        EXPECT_EQ(loaded_picture_size().height, c.height);
        scale_working_picture();
        const Image whole_scaled = resample_picture(*read_webp(bytes), 400, 300);
        EXPECT_LE(largest_channel_mean_difference(*image_at(WORKING_PICTURE), whole_scaled), 1.0);
    }
}

// A picture with alpha is scaled by the same filter as a PNG with alpha, so it
// is decoded whole, never by the library's scaler.
TEST(WebpReader, LargePictureWithAlphaIsScaledLikeAPngWithAlpha) {
    const Image picture = photo_like(900, 700, 32);
    const auto bytes = encode_webp(picture, true);
    ASSERT_TRUE(load_picture_file(write_file("alpha.webp", bytes)));
    scale_working_picture();
    EXPECT_EQ(image_at(WORKING_PICTURE)->pixels, resample_picture(picture, 400, 300).pixels);
}

TEST(WebpReader, AnimationShowsItsFirstFrameInPlaceOnATransparentCanvas) {
    SKIP_WITHOUT_TOOLS("dwebp", "webpmux");
    const std::string still = scratch_folder() + "/frame.webp";
    ASSERT_EQ(std::system(("webpmux -get frame 1 '" + fixture_path("animated-offset.webp") + "' -o '" + still +
                           "' >/dev/null 2>&1").c_str()), 0);
    const auto frame = decode_with("dwebp", still);
    ASSERT_TRUE(frame);
    const auto canvas = decode_picture(fixture_bytes("animated-offset.webp"));
    ASSERT_TRUE(canvas);
    ASSERT_EQ(canvas->depth, 32);
    constexpr int LEFT = 10, TOP = 6;  // where make-fixtures.py put the 40 x 30 frame
    for (int y = 0; y < canvas->height; ++y) {
        for (int x = 0; x < canvas->width; ++x) {
            const uint8_t* got = &canvas->pixels[(size_t(y) * canvas->width + x) * 4];
            const bool inside = x >= LEFT && x < LEFT + frame->width && y >= TOP && y < TOP + frame->height;
            const uint8_t* want = inside ? &frame->pixels[(size_t(y - TOP) * frame->width + x - LEFT) * 4] : nullptr;
            const std::vector<uint8_t> expected = want ? std::vector<uint8_t>(want, want + 4) : std::vector<uint8_t>(4, 0);
            ASSERT_EQ(std::vector<uint8_t>(got, got + 4), expected) << x << ", " << y;
        }
    }
}

TEST(WebpReader, TruncatedFileKeepsTheRowsDecoded) {
    expect_top_rows_then_black(*decode_picture(fixture_bytes("truncated.webp")), *decode_picture(fixture_bytes("lossy.webp")));
}

}  // namespace
