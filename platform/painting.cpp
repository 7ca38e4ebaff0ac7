// Painting image views into a window's framebuffer: background first, then the
// views in the order they were made, each over the ones before it. Pictures with
// alpha are blended over what lies beneath. Everything here is in device pixels.
#include <algorithm>

#include "platform/core.h"

namespace {

// Where the two do not meet the result has zero size, and callers test width or height for zero:
// {0,0,10,10} and {5,5,10,10} give {5,5,5,5}; {0,0,4,4} and {6,0,4,4} give {6,0,0,0}.
Rect intersect(Rect a, Rect b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

// Three bytes per pixel, in rows of device_width pixels with no padding: at width 100, pixel (2,
// 1) starts at byte 306. Nothing here is bounds-checked, so callers pass areas already clipped to
// the client.
uint8_t* framebuffer_at(WindowRecord& window, int x, int y) {
    return window.framebuffer.data() + (size_t(y) * window.device_width + x) * 3;
}

void fill_background(WindowRecord& window, Rect area) {
    const Colour face = backend_face_colour();
    for (int y = area.y; y < area.y + area.height; ++y) {
        uint8_t* out = framebuffer_at(window, area.x, y);
        for (int x = 0; x < area.width; ++x, out += 3) {
            out[0] = face.red;
            out[1] = face.green;
            out[2] = face.blue;
        }
    }
}

// Rounded to the nearest value: alpha 255 gives the source and 0 gives the pixel beneath. For
// example, 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
uint8_t blend(uint8_t source, uint8_t beneath, uint8_t alpha) {
    return uint8_t((source * alpha + beneath * (255 - alpha) + 127) / 255);
}

// Draws the part of a picture that falls in `area`, its top-left pixel at (x, y).
void draw_picture(WindowRecord& window, const Image& picture, int x, int y, Rect area) {
    // The area comes clipped to the client from draw_view, so every pixel written here lies in the
    // framebuffer.
    const Rect drawn = intersect(area, {x, y, picture.width, picture.height});
    const int channels = channels_of(picture);
    for (int row = drawn.y; row < drawn.y + drawn.height; ++row) {
        const uint8_t* in = picture.pixels.data() +
                            (size_t(row - y) * picture.width + (drawn.x - x)) * channels;
        uint8_t* out = framebuffer_at(window, drawn.x, row);
        for (int column = 0; column < drawn.width; ++column, in += channels, out += 3) {
            // A picture without an alpha channel counts as opaque and is copied.
            const uint8_t alpha = channels == 4 ? in[3] : 255;
            for (int c = 0; c < 3; ++c) out[c] = blend(in[c], out[c], alpha);
        }
    }
}

// The source pixel whose area holds the centre of target pixel i.
int nearest_source(int i, int source_size, int target_size) {
    // Three source pixels onto five: (2i + 1) * 3 / 10 for i = 0..4 gives 0, 0, 1, 2, 2. The
    // 64-bit products cannot overflow, and the min keeps the index in range.
    return std::min(source_size - 1, int((2 * int64_t(i) + 1) * source_size / (2 * int64_t(target_size))));
}

}  // namespace

// Each value is rounded down on its own: at 5/4, logical {10, 10, 98, 98} becomes {12, 12, 122,
// 122}.
Rect device_rect(Rect logical, Scale scale) {
    return {to_device(logical.x, scale), to_device(logical.y, scale), to_device(logical.width, scale),
            to_device(logical.height, scale)};
}

Rect device_place(const WindowRecord& window, const ViewRecord& view) {
    return device_rect(view.place, window.scale);
}

// Returns the picture itself when it is null, already at the scale, or when no blank image can be
// had. Otherwise it returns a new nearest-neighbour copy at the picture's logical size mapped to
// the scale.
std::shared_ptr<const Image> picture_at_scale(const std::shared_ptr<const Image>& picture, Scale scale) {
    if (!picture || picture->scale == scale) return picture;
    auto resized = make_blank_image(to_device(logical_width(*picture), scale),
                                    to_device(logical_height(*picture), scale), picture->depth);
    if (!resized) return picture;
    resized->scale = scale;
    const int channels = channels_of(*picture);
    uint8_t* out = resized->pixels.data();
    for (int y = 0; y < resized->height; ++y) {
        const uint8_t* row = picture->pixels.data() +
                             row_bytes(*picture) * size_t(nearest_source(y, picture->height, resized->height));
        for (int x = 0; x < resized->width; ++x, out += channels)
            std::copy_n(row + size_t(nearest_source(x, picture->width, resized->width)) * channels, channels, out);
    }
    return std::make_shared<const Image>(std::move(*resized));
}

Rect clip_to_client(const WindowRecord& window, Rect area) {
    return intersect(area, {0, 0, window.device_width, window.device_height});
}

// Only image views with a picture are drawn. The picture is rescaled to the window, and pixels are
// written only where the area, the view and the client meet.
void draw_view(WindowRecord& window, const ViewRecord& view, Rect area) {
    if (view.kind != ViewKind::IMAGE || !view.picture) return;
    const Rect place = device_place(window, view);
    const Rect drawn = clip_to_client(window, intersect(area, place));
    if (drawn.width == 0 || drawn.height == 0) return;
    draw_picture(window, *picture_at_scale(view.picture, window.scale), place.x, place.y, drawn);
}

// The area is filled with the face colour first, then every view of the window is drawn in
// creation order, so later views cover earlier ones. add_view never gives a view ANY_VIEW_NUMBER,
// so passing that number skips nothing.
void repaint_area_except(WindowRecord& window, Rect area, int skipped_view) {
    area = clip_to_client(window, area);
    if (area.width == 0 || area.height == 0) return;
    fill_background(window, area);
    for (ViewRecord* view : views_of(window.number))
        if (view->number != skipped_view) draw_view(window, *view, area);
}

void repaint_area(WindowRecord& window, Rect area) {
    repaint_area_except(window, area, ANY_VIEW_NUMBER);
}

// An empty side is ignored, and two empty sides give b. For example, {0,0,2,2} and {5,5,1,1} give
// {0,0,6,6}.
Rect bounding_rect(Rect a, Rect b) {
    if (a.width == 0 || a.height == 0) return b;
    if (b.width == 0 || b.height == 0) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}
