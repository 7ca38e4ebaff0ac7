// Pictures made for a screen above scale 1: the player's picture at the device
// size and cut at the scaled pitch, the built-in pictures from their drawings at
// twice the size, the black square at the device size; logical sizes unchanged.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "media/assets/assets.h"
#include "media/pictures.h"
#include "media/resampling/scaling.h"
#include "platform/headless/headless.h"
#include "rules/board.h"

namespace {

const Scale SCALES[] = {make_scale(5, 4), make_scale(3, 2), make_scale(7, 4), make_scale(2, 1)};

std::string name_of(Scale scale) { return std::to_string(scale.device) + "/" + std::to_string(scale.logical); }

class ScreenScale : public ::testing::Test {
protected:
    void TearDown() override { headless::reset(); }
};

// One-device-pixel detail: every pixel differs from its neighbours.
Image detailed(Scale scale) {
    Image picture = photo_like(to_device(PICTURE_WIDTH, scale), to_device(PICTURE_HEIGHT, scale), 24, 3);
    for (size_t i = 0; i < picture.pixels.size(); i += 6) picture.pixels[i] = 255;
    return picture;
}

// A picture of the device size is the working picture pixel for pixel; tile t
// is the square of to_device(98) pixels at to_device(100 * column, 100 * row).
TEST_F(ScreenScale, PictureOfTheDeviceSizeReachesTheTilesPixelForPixel) {
    for (const Scale scale : SCALES) {
        SCOPED_TRACE(name_of(scale));
        headless::reset();
        headless::set_screen_scale(scale);
        const Image picture = detailed(scale);
        create_tile_images();
        ASSERT_TRUE(load_picture_file(write_file("device-size.png", encode_png(picture))));
        scale_working_picture();
        cut_tiles();

        const auto working = image_at(WORKING_PICTURE);
        EXPECT_EQ(working->pixels, picture.pixels);
        EXPECT_EQ(working->scale, scale);
        EXPECT_EQ(image_width(WORKING_PICTURE), PICTURE_WIDTH);
        EXPECT_EQ(image_height(WORKING_PICTURE), PICTURE_HEIGHT);
        const int side = to_device(TILE_SIZE, scale);
        for (int tile = 0; tile < CELL_COUNT; ++tile) {
            const auto image = image_at(tile);
            ASSERT_EQ(image->width, side) << tile;
            ASSERT_EQ(image->height, side) << tile;
            EXPECT_EQ(image_width(tile), TILE_SIZE);
            EXPECT_EQ(image->scale, scale);
            if (tile == BLANK_TILE) {
                EXPECT_EQ(std::count(image->pixels.begin(), image->pixels.end(), 0), long(image->pixels.size()));
                continue;
            }
            const int left = to_device(CELL_PITCH * column_of(tile), scale);
            const int top = to_device(CELL_PITCH * row_of(tile), scale);
            for (int y = 0; y < side; ++y)
                ASSERT_TRUE(std::equal(&image->pixels[row_bytes(*image) * y], &image->pixels[row_bytes(*image) * (y + 1)],
                                       &picture.pixels[(size_t(top + y) * picture.width + left) * 3]))
                    << "tile " << tile << " row " << y;
        }
    }
}

// Larger pictures, reduced while decoded or after, end at the device size of
// the board, 24-bit and with alpha alike; smaller ones are enlarged to it.
TEST_F(ScreenScale, OtherSizesAreStretchedToTheDeviceSize) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int depth;
    } cases[] = {
        {"jpg", encode_jpeg(photo_like(3200, 2400, 24)), 24},
        {"png", encode_png(photo_like(1000, 700, 24)), 24},
        {"alpha.png", encode_png(photo_like(1000, 700, 32)), 32},
        {"small.bmp", encode_bmp(photo_like(120, 90, 24)), 24},
    };
    for (const auto& c : cases) {
        for (const Scale scale : {make_scale(3, 2), make_scale(2, 1)}) {
            SCOPED_TRACE(std::string(c.name) + " at " + name_of(scale));
            headless::reset();
            headless::set_screen_scale(scale);
            ASSERT_TRUE(load_picture_file(write_file(std::string("other.") + c.name, c.bytes)));
            scale_working_picture();
            const auto working = image_at(WORKING_PICTURE);
            EXPECT_EQ(working->width, to_device(PICTURE_WIDTH, scale));
            EXPECT_EQ(working->height, to_device(PICTURE_HEIGHT, scale));
            EXPECT_EQ(working->depth, c.depth);
            EXPECT_EQ(image_width(WORKING_PICTURE), PICTURE_WIDTH);
        }
    }
}

// At scale 1 the drawings as they are; at 2 the drawings made at twice the
// size as they are; at 3/2 those averaged to the device size. The logical size
// is the drawing's in every case.
TEST_F(ScreenScale, BuiltinPicturesComeFromTheDrawingForTheScale) {
    const struct {
        const char* name;
        const ByteBlock* drawing;
        const ByteBlock* twice;
        int width, height;
    } pictures[] = {
        {"builtin", &BuiltinPicture, &BuiltinPictureTwice, 400, 300},
        {"logo", &LogoPicture, &LogoPictureTwice, 92, 100},
        {"donate", &DonatePicture, &DonatePictureTwice, 107, 61},
    };
    for (const auto& p : pictures) {
        for (const Scale scale : {UNSCALED, make_scale(3, 2), make_scale(2, 1)}) {
            SCOPED_TRACE(std::string(p.name) + " at " + name_of(scale));
            headless::reset();
            headless::set_screen_scale(scale);
            const auto picture = decode_builtin_picture(*p.drawing, *p.twice);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->scale, scale);
            EXPECT_EQ(picture->width, to_device(p.width, scale));
            EXPECT_EQ(picture->height, to_device(p.height, scale));
            EXPECT_EQ(logical_width(*picture), p.width);
            EXPECT_EQ(logical_height(*picture), p.height);
            if (scale == UNSCALED) {
                EXPECT_EQ(picture->pixels, decode_picture(p.drawing->bytes())->pixels);
            } else if (scale == make_scale(2, 1)) {
                EXPECT_EQ(picture->pixels, decode_picture(p.twice->bytes())->pixels);
            } else {
                const Image averaged = resample_picture(*decode_picture(p.twice->bytes()), picture->width,
                                                        picture->height);
                EXPECT_TRUE(picture->pixels == averaged.pixels) << "not the double-size drawing averaged down";
            }
        }
    }
}

// The working picture made at start-up is the built-in picture for the scale.
TEST_F(ScreenScale, LoadBuiltinPictureTakesTheScreensScale) {
    headless::set_screen_scale(make_scale(2, 1));
    ASSERT_TRUE(load_builtin_picture());
    EXPECT_EQ(image_at(WORKING_PICTURE)->pixels, decode_picture(BuiltinPictureTwice.bytes())->pixels);
    EXPECT_EQ(image_width(WORKING_PICTURE), PICTURE_WIDTH);
    EXPECT_EQ(image_height(WORKING_PICTURE), PICTURE_HEIGHT);
}

}  // namespace
