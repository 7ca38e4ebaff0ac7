// The main window at desktop scales above 1: logical places mapped to device
// pixels with one rounding rule, the board's gaps even, clicks hit-tested where
// the screen shows the views, and a window that changes scale while open.
#include <gtest/gtest.h>

#include "game/board_view.h"
#include "media/pictures.h"
#include "platform/event.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace {

// Windows' DPIs of 100 to 200 %, and GTK's integer scales.
const Scale SCALES[] = {make_scale(120, 96), make_scale(144, 96), make_scale(168, 96), make_scale(192, 96),
                        make_scale(3, 1)};

std::string name_of(Scale scale) { return std::to_string(scale.device) + "/" + std::to_string(scale.logical); }

TEST(ScaleArithmetic, FractionsInLowestTermsAndNothingBelowOne) {
    EXPECT_EQ(make_scale(144, 96), (Scale{3, 2}));
    EXPECT_EQ(make_scale(96, 96), UNSCALED);
    EXPECT_EQ(make_scale(72, 96), UNSCALED);
    EXPECT_EQ(make_scale(0, 0), UNSCALED);
    EXPECT_EQ(make_scale(-2, 1), UNSCALED);
    const struct {
        Scale scale;
        int logical, device;
    } cases[] = {
        {make_scale(5, 4), 98, 122}, {make_scale(5, 4), 100, 125}, {make_scale(7, 4), 98, 171},
        {make_scale(3, 2), 61, 91},  {make_scale(2, 1), 295, 590}, {make_scale(110, 96), 98, 112},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_device(c.logical, c.scale), c.device) << name_of(c.scale);
        EXPECT_EQ(to_logical(c.device, c.scale), c.logical) << name_of(c.scale);
    }
}

// Every DPI a Windows setting can give, 100 % to 500 %: a logical length comes
// back from its device length, and a longer one never gets fewer device pixels.
TEST(ScaleArithmetic, DeviceLengthsGiveTheirLogicalLengthBack) {
    for (int dpi = 96; dpi <= 480; ++dpi) {
        const Scale scale = make_scale(dpi, 96);
        for (int length = 0; length <= 1000; ++length) {
            ASSERT_EQ(to_logical(to_device(length, scale), scale), length) << dpi << " dpi, " << length;
            ASSERT_GT(to_device(length + 1, scale), to_device(length, scale)) << dpi << " dpi, " << length;
        }
    }
}

Colour tile_colour(int tile) { return {uint8_t(20 * tile + 5), 100, uint8_t(250 - 20 * tile)}; }

// A flat picture made for a scale, of the given logical size.
Image flat_image(int width, int height, Colour colour, Scale scale) {
    Image image = *make_blank_image(to_device(width, scale), to_device(height, scale), 24);
    image.scale = scale;
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
        image.pixels[i] = colour.red;
        image.pixels[i + 1] = colour.green;
        image.pixels[i + 2] = colour.blue;
    }
    return image;
}

class ScaledWindowTest : public ::testing::Test {
protected:
    void TearDown() override { headless::reset(); }

    // The board laid out on a main window opened at `window_scale`, with tiles
    // made for `tile_scale`.
    void open_board(Scale window_scale, Scale tile_scale) {
        headless::reset();
        headless::set_screen_scale(window_scale);
        platform_start();
        ASSERT_TRUE(open_main_window());
        reset_board();
        create_board_views();
        for (int tile = 0; tile < CELL_COUNT; ++tile)
            put_image(tile, flat_image(TILE_SIZE, TILE_SIZE, tile == BLANK_TILE ? Colour{} : tile_colour(tile), tile_scale));
        remove_picture_view();
        lay_out_board();
        redraw_now();
    }

    Colour at(int x, int y) { return headless::pixel(MAIN_WINDOW, x, y); }

    // The cell's device square: its corners show the tile, the pixels just
    // right of and below it the background; clicks follow what is shown.
    void expect_cell_on_screen(int cell, Scale scale) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const int left = to_device(CELL_PITCH * column_of(cell), scale);
        const int top = to_device(CELL_PITCH * row_of(cell), scale);
        const int last = to_device(TILE_SIZE, scale) - 1;
        const Colour shown = cell == BLANK_TILE ? Colour{} : tile_colour(cell);
        EXPECT_EQ(at(left, top), shown);
        EXPECT_EQ(at(left + last, top + last), shown);
        EXPECT_EQ(at(left + last + 1, top + last), face_colour());
        EXPECT_EQ(at(left + last, top + last + 1), face_colour());
        if (left > 0) {
            EXPECT_EQ(at(left - 1, top), face_colour());
        }

        headless::click(MAIN_WINDOW, left + last, top + last, 0);
        headless::click(MAIN_WINDOW, left + last + 1, top + last, 0);
        EXPECT_EQ(handle_pending_event(), (UiEvent{EventKind::VIEW_CLICK, cell}));
        EXPECT_EQ(handle_pending_event().kind, EventKind::OTHER);  // its release
        EXPECT_EQ(handle_pending_event().kind, EventKind::OTHER);  // the gap
        EXPECT_EQ(handle_pending_event().kind, EventKind::OTHER);
    }
};

// The client area and the board at each scale: cells at to_device(100 * column),
// tiles of to_device(98) pixels, so the gaps are even and no tile overlaps another.
TEST_F(ScaledWindowTest, BoardAtEachScale) {
    for (const Scale scale : SCALES) {
        SCOPED_TRACE(name_of(scale));
        ASSERT_NO_FATAL_FAILURE(open_board(scale, scale));
        const WindowRecord* window = headless::window(MAIN_WINDOW);
        EXPECT_EQ(client_width(MAIN_WINDOW), 400);
        EXPECT_EQ(client_height(MAIN_WINDOW), 320);
        EXPECT_EQ(window->device_width, to_device(400, scale));
        EXPECT_EQ(window->device_height, to_device(320, scale));
        EXPECT_EQ(view_rect(5), (Rect{100, 100, TILE_SIZE, TILE_SIZE}));
        for (int cell = 0; cell < CELL_COUNT; ++cell) expect_cell_on_screen(cell, scale);

        headless::clear_presented();
        board[6] = 1;
        show_cell(6);  // draws itself at once: only its device square goes to the screen
        ASSERT_EQ(headless::presented().size(), 1u);
        const int side = to_device(TILE_SIZE, scale);
        EXPECT_EQ(headless::presented()[0].area, (Rect{to_device(200, scale), to_device(100, scale), side, side}));
    }
}

// The board's gaps at Windows' usual scales, in device pixels.
TEST_F(ScaledWindowTest, GapsBetweenTilesAreEven) {
    const std::pair<Scale, int> gaps[] = {
        {make_scale(120, 96), 3}, {make_scale(144, 96), 3}, {make_scale(168, 96), 4}, {make_scale(192, 96), 4}};
    for (const auto& [scale, gap] : gaps) {
        SCOPED_TRACE(name_of(scale));
        ASSERT_NO_FATAL_FAILURE(open_board(scale, scale));
        const int y = to_device(50, scale);
        int run = 0;
        std::vector<int> runs;
        for (int x = 0; x < to_device(400, scale); ++x) {
            if (at(x, y) == face_colour()) {
                ++run;
            } else if (run) {
                runs.push_back(run);
                run = 0;
            }
        }
        runs.push_back(run);
        EXPECT_EQ(runs, std::vector<int>(4, gap));
    }
}

// A window moved to a monitor of another scale: the framebuffer takes the new
// device size at once and shows what the views hold, drawn at the new scale,
// with clicks hit-tested there; the game's sizes stay as they were.
TEST_F(ScaledWindowTest, WindowThatChangesScaleShowsItsViewsAtTheNewScale) {
    for (const Scale scale : {make_scale(2, 1), make_scale(144, 96)}) {
        SCOPED_TRACE(name_of(scale));
        ASSERT_NO_FATAL_FAILURE(open_board(UNSCALED, UNSCALED));
        headless::change_scale(MAIN_WINDOW, scale, 0);
        headless::clear_presented();
        EXPECT_EQ(handle_pending_event().kind, EventKind::OTHER);

        const WindowRecord* window = headless::window(MAIN_WINDOW);
        EXPECT_EQ(window->scale, scale);
        EXPECT_EQ(window->device_width, to_device(400, scale));
        EXPECT_EQ(client_width(MAIN_WINDOW), 400);
        ASSERT_EQ(headless::presented().size(), 1u);
        EXPECT_EQ(headless::presented()[0].area, (Rect{0, 0, window->device_width, window->device_height}));
        for (int cell = 0; cell < CELL_COUNT; ++cell) expect_cell_on_screen(cell, scale);
        EXPECT_EQ(picture_scale(), scale);  // what the game makes next is for the new scale
    }
}

// Pictures are made for the window opened last that is still open.
TEST_F(ScaledWindowTest, PicturesAreMadeForTheNewestWindow) {
    headless::set_screen_scale(make_scale(3, 2));
    EXPECT_EQ(picture_scale(), make_scale(3, 2));  // no window: the screen's
    ASSERT_TRUE(open_main_window());
    headless::set_screen_scale(make_scale(2, 1));
    EXPECT_EQ(picture_scale(), make_scale(3, 2));
    ASSERT_TRUE(open_window(1000, "", 360, 295, WindowStyle::BORDERLESS));
    EXPECT_EQ(picture_scale(), make_scale(2, 1));
    EXPECT_EQ(headless::window(1000)->device_width, 720);
    close_window(1000);
    EXPECT_EQ(picture_scale(), make_scale(3, 2));
}

}  // namespace
