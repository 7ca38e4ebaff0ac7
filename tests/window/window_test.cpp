// The main window's views as the player sees them (painting rules, sizes,
// placement) and the events the window layer hands out.
#include <gtest/gtest.h>

#include "game/board_view.h"
#include "media/pictures.h"
#include "platform/event.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "rules/board.h"

namespace {

constexpr Colour PICTURE_COLOUR{10, 200, 30};

Colour tile_colour(int tile) { return {uint8_t(20 * tile + 5), 100, uint8_t(250 - 20 * tile)}; }

Image flat_image(int width, int height, Colour colour, int depth = 24, uint8_t alpha = 255) {
    Image image = *make_blank_image(width, height, depth);
    const int channels = depth / 8;
    for (size_t i = 0; i < image.pixels.size(); i += channels) {
        image.pixels[i] = colour.red;
        image.pixels[i + 1] = colour.green;
        image.pixels[i + 2] = colour.blue;
        if (channels == 4) image.pixels[i + 3] = alpha;
    }
    return image;
}

// The state the flow reaches after start-up: main window, views, a working
// picture shown whole, tiles of distinct colours, cells laid out.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        platform_start();
        ASSERT_TRUE(open_main_window());
        reset_board();
        create_board_views();
        for (int tile = 0; tile < BLANK_TILE; ++tile)
            put_image(tile, flat_image(TILE_SIZE, TILE_SIZE, tile_colour(tile)));
        create_black_image(BLANK_TILE, TILE_SIZE, TILE_SIZE);
        put_image(WORKING_PICTURE, flat_image(PICTURE_WIDTH, PICTURE_HEIGHT, PICTURE_COLOUR));
    }

    Colour at(int x, int y) { return headless::pixel(MAIN_WINDOW, x, y); }
    Colour centre_of(int cell) { return at(100 * column_of(cell) + 49, 100 * row_of(cell) + 49); }
};

TEST_F(WindowTest, WholeRepaintPutsThePictureOverTheTilesAndAShownCellOverThePicture) {
    lay_out_board();
    show_whole_picture();
    redraw_now();
    for (int cell = 0; cell < CELL_COUNT; ++cell) EXPECT_EQ(centre_of(cell), PICTURE_COLOUR);

    show_cell(5);  // draws itself at once, over the picture
    EXPECT_EQ(centre_of(5), tile_colour(5));
    EXPECT_EQ(centre_of(6), PICTURE_COLOUR);

    redraw_now();  // views painted in creation order: the picture view last
    EXPECT_EQ(centre_of(5), PICTURE_COLOUR);
}

TEST_F(WindowTest, ShowCellPushesOnlyItsOwnSquareToTheScreen) {
    lay_out_board();
    redraw_now();
    headless::clear_presented();
    show_cell(6);
    ASSERT_EQ(headless::presented().size(), 1u);
    EXPECT_EQ(headless::presented()[0].area, (Rect{200, 100, TILE_SIZE, TILE_SIZE}));
}

TEST_F(WindowTest, PictureViewSizes) {
    show_whole_picture();
    EXPECT_EQ(view_rect(PICTURE_VIEW), (Rect{0, 0, 400, 300}));
    clear_whole_picture();  // no picture: the view keeps its size
    EXPECT_EQ(view_rect(PICTURE_VIEW), (Rect{0, 0, 400, 300}));

    remove_picture_view();
    EXPECT_FALSE(view_rect(PICTURE_VIEW));
    create_picture_view(123, 45);  // the picture's size wins
    EXPECT_EQ(view_rect(PICTURE_VIEW), (Rect{0, 0, 400, 300}));
}

TEST_F(WindowTest, ClearedAndRemovedPictureUncoversTheBoard) {
    lay_out_board();
    show_whole_picture();
    clear_whole_picture();  // repainted at once: the tiles show through
    EXPECT_EQ(centre_of(3), tile_colour(3));

    show_whole_picture();
    remove_picture_view();  // repainted at the next painting, when an event is taken
    EXPECT_EQ(centre_of(3), PICTURE_COLOUR);
    EXPECT_EQ(handle_pending_event().kind, EventKind::NONE);
    EXPECT_EQ(centre_of(3), tile_colour(3));
    EXPECT_EQ(at(98, 50), face_colour());  // the gap between cells
}

TEST_F(WindowTest, PictureWithAlphaIsBlendedAtTheNextPainting) {
    lay_out_board();
    redraw_now();
    put_image(WORKING_PICTURE, flat_image(PICTURE_WIDTH, PICTURE_HEIGHT, {255, 255, 255}, 32, 0));
    Image half = flat_image(PICTURE_WIDTH, PICTURE_HEIGHT, {200, 0, 0}, 32, 128);
    half.pixels[3] = 0;  // pixel (0, 0) fully transparent
    put_image(WORKING_PICTURE, half);
    show_whole_picture();
    EXPECT_EQ(centre_of(0), tile_colour(0));  // not drawn yet
    handle_pending_event();
    const Colour beneath = tile_colour(0);
    const auto mix = [](int source, int under) { return uint8_t((source * 128 + under * 127 + 127) / 255); };
    EXPECT_EQ(centre_of(0), (Colour{mix(200, beneath.red), mix(0, beneath.green), mix(0, beneath.blue)}));
    EXPECT_EQ(at(0, 0), beneath);
}

TEST_F(WindowTest, MainWindowHasItsTitleAndTheApplicationIcon) {
    const WindowRecord* window = headless::window(MAIN_WINDOW);
    EXPECT_EQ(window->title, "Tessaroo by www.corvenna.example");
    EXPECT_EQ(window->style, WindowStyle::FRAMED);
    ASSERT_TRUE(window->icon);
    EXPECT_EQ(window->icon->width, 64);
    EXPECT_EQ(window->icon->height, 64);
}

// Where the window lands on the screen is the backend's (the end-to-end tests
// check it on a real screen); here, the client size the board view asks for.
TEST_F(WindowTest, ResizingChangesTheClientArea) {
    EXPECT_EQ(client_width(MAIN_WINDOW), 400);
    EXPECT_EQ(client_height(MAIN_WINDOW), 320);
    for (int height : {300, 320}) {
        resize_client(400, height);
        EXPECT_EQ(client_width(MAIN_WINDOW), 400);
        EXPECT_EQ(client_height(MAIN_WINDOW), height);
    }
}

TEST_F(WindowTest, ClicksOnViewsGapsAndTheStatusLine) {
    lay_out_board();
    remove_picture_view();
    create_status_line();
    struct Case {
        int x, y;
        UiEvent expected;
    };
    const Case cases[] = {
        {50, 50, {EventKind::VIEW_CLICK, 0}},   {397, 297, {EventKind::VIEW_CLICK, 11}},
        {150, 250, {EventKind::VIEW_CLICK, 9}}, {98, 50, {EventKind::OTHER, 0}},
        {50, 199, {EventKind::OTHER, 0}},       {190, 310, {EventKind::OTHER, 0}},  // status line
        {390, 310, {EventKind::OTHER, 0}},      // right of the status line
    };
    for (const Case& c : cases) {
        headless::click(MAIN_WINDOW, c.x, c.y, 0);
        EXPECT_EQ(handle_pending_event(), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(handle_pending_event().kind, EventKind::OTHER);  // the release
    }
    EXPECT_EQ(handle_pending_event().kind, EventKind::NONE);
}

// Taking events until the script runs dry, keeping the ones the game acts on.
std::vector<UiEvent> events_until_quiet() {
    std::vector<UiEvent> events;
    for (UiEvent event; (event = handle_pending_event()).kind != EventKind::NONE;)
        if (event.kind != EventKind::OTHER) events.push_back(event);
    return events;
}

TEST_F(WindowTest, RightClicksDoubleClicksShortcutsAndCloseRequests) {
    lay_out_board();
    remove_picture_view();
    headless::click(MAIN_WINDOW, 250, 50, 0, headless::Button::RIGHT);
    headless::double_click(MAIN_WINDOW, 50, 150, 0);
    headless::double_click(MAIN_WINDOW, 350, 150, 0, headless::Button::RIGHT);
    headless::press_key(MAIN_WINDOW, 'P', MODIFIER_CTRL, 0);
    headless::press_key(MAIN_WINDOW, 'P', MODIFIER_NONE, 0);
    headless::press_key(MAIN_WINDOW, 'P', MODIFIER_CTRL | MODIFIER_SHIFT, 0);
    headless::press_key(MAIN_WINDOW, KEY_ESCAPE, MODIFIER_NONE, 0);
    headless::request_close(MAIN_WINDOW, 0);
    const std::vector<UiEvent> expected = {
        {EventKind::VIEW_CLICK, 2},          {EventKind::VIEW_CLICK, 4},
        {EventKind::VIEW_CLICK, 4},          {EventKind::VIEW_CLICK, 7},
        {EventKind::VIEW_CLICK, 7},          {EventKind::SHORTCUT, SHORTCUT_PEEK},
        {EventKind::SHORTCUT, SHORTCUT_GIVE_UP}, {EventKind::CLOSE_REQUEST, 0},
    };
    EXPECT_EQ(events_until_quiet(), expected);
    EXPECT_TRUE(window_exists(MAIN_WINDOW));  // a close request closes nothing
}

// The system's buttons are clicked by a press and a release on them; the link
// by a release anywhere over its view, wherever the press went down; an image
// view by the press itself.
TEST(SystemViewClicksTest, ButtonsNeedThePressAndTheReleaseTheLinkTheRelease) {
    constexpr int WINDOW = 7, PICTURE = 20, PUSH = 21, IMAGE_BUTTON = 22, LINK = 23;
    struct Point {
        int x, y;
    };
    constexpr Point BACKGROUND{280, 90}, ON_PICTURE{25, 25}, ON_PUSH{125, 15}, ON_IMAGE_BUTTON{225, 15},
        ON_LINK_TEXT{110, 60}, ON_LINK_PAST_TEXT{240, 60}, ON_TEXT{40, 80};
    struct Case {
        const char* name;
        Point press, release;
        std::vector<UiEvent> expected;
    };
    const UiEvent push{EventKind::VIEW_CLICK, PUSH}, image_button{EventKind::VIEW_CLICK, IMAGE_BUTTON},
        link{EventKind::VIEW_CLICK, LINK}, picture{EventKind::VIEW_CLICK, PICTURE};
    const std::vector<Case> cases = {
        {"push button", ON_PUSH, ON_PUSH, {push}},
        {"image button", ON_IMAGE_BUTTON, ON_IMAGE_BUTTON, {image_button}},
        {"background onto push button", BACKGROUND, ON_PUSH, {}},
        {"background onto image button", BACKGROUND, ON_IMAGE_BUTTON, {}},
        {"text onto image button", ON_TEXT, ON_IMAGE_BUTTON, {}},
        {"push button off onto the background", ON_PUSH, BACKGROUND, {}},
        {"push button onto image button", ON_PUSH, ON_IMAGE_BUTTON, {}},
        {"image button onto push button", ON_IMAGE_BUTTON, ON_PUSH, {}},
        {"link's text", ON_LINK_TEXT, ON_LINK_TEXT, {link}},
        {"link past its text", ON_LINK_PAST_TEXT, ON_LINK_PAST_TEXT, {link}},
        {"background onto link", BACKGROUND, ON_LINK_PAST_TEXT, {link}},
        {"push button onto link", ON_PUSH, ON_LINK_TEXT, {link}},
        {"link off onto the background", ON_LINK_TEXT, BACKGROUND, {}},
        {"picture onto push button", ON_PICTURE, ON_PUSH, {picture}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::reset();
        ASSERT_TRUE(platform_start());
        ASSERT_TRUE(open_window(WINDOW, "", 300, 100, WindowStyle::BORDERLESS));
        create_image_view(WINDOW, PICTURE, {0, 0, 50, 50});
        create_push_button(WINDOW, PUSH, {100, 0, 50, 30}, "Push");
        create_image_button(WINDOW, IMAGE_BUTTON, {200, 0, 50, 30}, NO_IMAGE);
        create_hyperlink(WINDOW, LINK, {100, 50, 150, 20}, "link", {0, 0, 255}, true);
        create_text_view(WINDOW, ANY_VIEW_NUMBER, {0, 70, 80, 20}, "text", false);
        headless::drag(WINDOW, c.press.x, c.press.y, c.release.x, c.release.y, 0);
        EXPECT_EQ(events_until_quiet(), c.expected);
    }

    // Each click of a double click on a button counts, as on the system's own buttons.
    headless::double_click(WINDOW, ON_PUSH.x, ON_PUSH.y, 0);
    EXPECT_EQ(events_until_quiet(), (std::vector<UiEvent>{push, push}));
    headless::reset();
}

TEST_F(WindowTest, IdenticalCollectedEventsInARowCountOnce) {
    Message close;
    close.kind = MessageKind::CLOSE;
    close.window = MAIN_WINDOW;
    deliver_message(close);
    deliver_message(close);
    EXPECT_EQ(handle_pending_event().kind, EventKind::CLOSE_REQUEST);
    EXPECT_EQ(handle_pending_event().kind, EventKind::NONE);
}

TEST_F(WindowTest, WaitingWithATimeOutAdvancesTheClock) {
    EXPECT_EQ(wait_event(100).kind, EventKind::NONE);
    EXPECT_EQ(headless::now_ms(), 100u);
    headless::press_key(MAIN_WINDOW, KEY_ESCAPE, MODIFIER_NONE, 150);
    EXPECT_EQ(wait_event(100), (UiEvent{EventKind::SHORTCUT, SHORTCUT_GIVE_UP}));
    EXPECT_EQ(headless::now_ms(), 150u);
    EXPECT_EQ(handle_pending_event().kind, EventKind::NONE);
}

}  // namespace
