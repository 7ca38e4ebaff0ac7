// Numbered windows and views, and the painting rules of image views.
#include <algorithm>
#include <map>

#include "platform/core.h"

namespace {

// Keyed by window number, so iteration runs in ascending number. A record's address holds until
// that window is erased, and the pointers from find_window rely on this.
std::map<int, WindowRecord> windows;
// Creation order is painting order. Pointers and references into this vector, such as those from
// find_view, views_of and add_view, are invalidated by any later add or erase.
std::vector<ViewRecord> views;  // every window's views, in the order they were made
// Numbers for views created with ANY_VIEW_NUMBER, counting up from 2000.
int next_chosen_view_number = 2000;
// Stamps each opened window so that picture_scale can find the newest one.
int windows_opened = 0;

// Nothing reaches the screen for a hidden window or an empty area, although callers may still have
// painted the framebuffer.
void present(WindowRecord& window, Rect area) {
    area = clip_to_client(window, area);
    if (area.width > 0 && area.height > 0 && !window.hidden) backend_present(window, area);
}

// Grows the pending area to the bounding box of both; with nothing pending, the new area is taken
// as it is. For example, pending {0,0,10,10} plus {20,0,5,5} becomes {0,0,25,10}.
void mark_pending(WindowRecord& window, Rect area) {
    window.pending_paint = bounding_rect(window.pending_paint.value_or(Rect{}), area);
}

void repaint_now(WindowRecord& window, Rect area) {
    repaint_area(window, area);
    present(window, area);
}

// Image views have no native widget, so only the other kinds go to the backend.
void destroy_view_at(std::vector<ViewRecord>::iterator view) {
    if (view->kind != ViewKind::IMAGE) backend_destroy_view(*view);
    views.erase(view);
}

// A view already holding the number, in any window, is destroyed first, so numbers stay unique.
// The new view goes last and is therefore painted above every other view of its window. Nothing is
// marked for painting here.
ViewRecord& add_view(int window, int number, ViewKind kind, Rect place) {
    if (number == ANY_VIEW_NUMBER) number = next_chosen_view_number++;
    auto old = std::find_if(views.begin(), views.end(),
                            [&](const ViewRecord& v) { return v.number == number; });
    if (old != views.end()) destroy_view_at(old);
    views.push_back(ViewRecord{number, window, kind, place, {}, {}, false, {}, false, nullptr});
    return views.back();
}

// A system view gets its fields first; the backend makes its widget from them.
ViewRecord* add_system_view(int window, int number, ViewKind kind, Rect place,
                            const std::string& text) {
    // Returns null for an unknown window; make_native then does nothing.
    if (!find_window(window)) return nullptr;
    ViewRecord& view = add_view(window, number, kind, place);
    view.text = text;
    return &view;
}

void make_native(ViewRecord* view) {
    if (view) backend_create_view(*find_window(view->window), *view);
}

// A black framebuffer for the client area at the window's scale.
void size_framebuffer(WindowRecord& window) {
    // At a scale of 3/2, a 300 by 200 client gives a 450 by 300 framebuffer.
    window.device_width = to_device(window.width, window.scale);
    window.device_height = to_device(window.height, window.scale);
    window.framebuffer.assign(size_t(window.device_width) * window.device_height * 3, 0);
}

Rect whole_client(const WindowRecord& window) { return {0, 0, window.device_width, window.device_height}; }

}  // namespace

WindowRecord* find_window(int window) {
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : &found->second;
}

// A linear search; numbers are unique because add_view removes any duplicate.
ViewRecord* find_view(int view) {
    for (ViewRecord& record : views)
        if (record.number == view) return &record;
    return nullptr;
}

std::vector<WindowRecord*> all_windows() {
    std::vector<WindowRecord*> result;
    for (auto& [number, window] : windows) result.push_back(&window);
    return result;
}

std::vector<ViewRecord*> views_of(int window) {
    std::vector<ViewRecord*> result;
    for (ViewRecord& view : views)
        if (view.window == window) result.push_back(&view);
    return result;
}

// Runs through the windows in ascending number. A hidden window keeps its pending area until it is
// shown and painted.
void paint_pending_areas() {
    for (auto& [number, window] : windows) {
        if (!window.pending_paint || window.hidden) continue;
        const Rect area = *window.pending_paint;
        window.pending_paint.reset();
        repaint_now(window, area);
    }
}

Colour face_colour() { return backend_face_colour(); }

// The scale of the most recently opened window, or the screen's scale when no window is open.
Scale picture_scale() {
    const WindowRecord* newest = nullptr;
    for (const auto& [number, window] : windows)
        if (!newest || window.opened > newest->opened) newest = &window;
    return newest ? newest->scale : backend_screen_scale();
}

// The framebuffer is made anew at the new scale, and the whole client is repainted and presented
// at once, so any pending area is dropped. System views are resized in the backend.
void rescale_window(WindowRecord& window, Scale scale) {
    if (window.scale == scale) return;
    window.scale = scale;
    size_framebuffer(window);
    backend_resize_client(window);
    for (ViewRecord* view : views_of(window.number))
        if (view->kind != ViewKind::IMAGE) backend_update_view(*view);
    window.pending_paint.reset();
    repaint_now(window, whole_client(window));
}

bool open_window(int window, const std::string& title, int client_width, int client_height,
                 WindowStyle style) {
    // Any window with that number closes first, along with its views, so a reused number starts
    // bare.
    close_window(window);
    WindowRecord& record = windows[window];
    record.number = window;
    record.title = title;
    record.style = style;
    record.width = client_width;
    record.height = client_height;
    record.scale = backend_screen_scale();
    record.opened = ++windows_opened;
    size_framebuffer(record);
    // Painted with the face colour before the backend shows the window, so its first paint has
    // content. If the backend fails, the record is removed again.
    repaint_area(record, whole_client(record));
    if (backend_open_window(record)) return true;
    windows.erase(window);
    return false;
}

void close_window(int window) {
    WindowRecord* record = find_window(window);
    if (!record) return;
    // Only this window's views are removed, and the others keep their order. Native views are
    // destroyed before the frame.
    for (auto view = views.begin(); view != views.end();)
        if (view->window == window) {
            if (view->kind != ViewKind::IMAGE) backend_destroy_view(*view);
            view = views.erase(view);
        } else {
            ++view;
        }
    backend_close_window(*record);
    windows.erase(window);
}

// Each pass erases the first window, so the loop ends.
void close_all_windows() {
    while (!windows.empty()) close_window(windows.begin()->first);
}

bool window_exists(int window) { return find_window(window) != nullptr; }

// The content that still fits is kept; the whole window is painted anew at its
// next painting, as a system repaints a window whose size changed.
void set_client_size(int window, int client_width, int client_height) {
    WindowRecord* record = find_window(window);
    // Unknown windows and non-positive sizes are ignored.
    if (!record || client_width <= 0 || client_height <= 0) return;
    // Moved out before size_framebuffer clears the buffer. The overlapping top-left part is then
    // copied back row by row: going from 100 device pixels wide to 80 keeps 240 bytes a row, and
    // the rest stays black until the pending repaint.
    const std::vector<uint8_t> old = std::move(record->framebuffer);
    const int old_width = record->device_width, old_height = record->device_height;
    record->width = client_width;
    record->height = client_height;
    size_framebuffer(*record);
    const int kept_width = std::min(old_width, record->device_width);
    for (int y = 0; y < std::min(old_height, record->device_height); ++y)
        std::copy_n(old.data() + size_t(y) * old_width * 3, kept_width * 3,
                    record->framebuffer.data() + size_t(y) * record->device_width * 3);
    backend_resize_client(*record);
    mark_pending(*record, whole_client(*record));
}

// The logical width, or 0 for an unknown window.
int client_width(int window) {
    const WindowRecord* record = find_window(window);
    return record ? record->width : 0;
}

int client_height(int window) {
    const WindowRecord* record = find_window(window);
    return record ? record->height : 0;
}

void hide_window(int window) {
    WindowRecord* record = find_window(window);
    if (!record) return;
    // While the window is hidden, present and paint_pending_areas both skip it.
    record->hidden = true;
    backend_set_visible(*record, false);
}

// A window put back on the screen is painted whole at its next painting.
void show_window(int window) {
    WindowRecord* record = find_window(window);
    if (!record) return;
    record->hidden = false;
    backend_set_visible(*record, true);
    mark_pending(*record, whole_client(*record));
}

void redraw_window(int window) {
    WindowRecord* record = find_window(window);
    if (!record) return;
    record->pending_paint.reset();
    repaint_now(*record, whole_client(*record));
}

void set_window_icon(int window, const Image& icon) {
    WindowRecord* record = find_window(window);
    if (!record) return;
    record->icon = std::make_shared<const Image>(icon);
    backend_set_icon(*record);
}

void add_shortcut(int window, int key, int modifiers, int number) {
    if (WindowRecord* record = find_window(window))
        record->shortcuts.push_back({key, modifiers, number});
}

void create_image_view(int window, int view, Rect place) {
    // An image view gets no widget, and nothing is painted yet. It shows once a picture is set or
    // its area is repainted.
    if (find_window(window)) add_view(window, view, ViewKind::IMAGE, place);
}

// A 24-bit picture draws itself at once over whatever lies there. A picture with
// alpha cannot be drawn over itself: the old area is repainted at once without
// the view, and the view is drawn blended at the next painting. No picture: the
// view keeps its size and its area is repainted at once.
void set_view_image(int view, int image) {
    ViewRecord* record = find_view(view);
    if (!record || record->kind != ViewKind::IMAGE) return;
    WindowRecord& window = *find_window(record->window);
    // Taken before the place changes, so this is the area of the old picture.
    const Rect covered = device_place(window, *record);
    record->picture = image == NO_IMAGE ? nullptr : image_at(image);
    if (!record->picture) {
        repaint_now(window, covered);
        return;
    }
    record->place.width = logical_width(*record->picture);
    record->place.height = logical_height(*record->picture);
    const Rect place = device_place(window, *record);
    // An opaque picture blends to a plain copy, so it can be drawn straight over what is already
    // there.
    if (record->picture->depth == 24) {
        draw_view(window, *record, place);
        present(window, place);
        return;
    }
    // The area is repainted without the view, and the new place is marked pending, so the blended
    // picture lands on a fresh background rather than over its previous copy.
    repaint_area_except(window, covered, view);
    present(window, covered);
    mark_pending(window, place);
}

void move_view(int view, int x, int y) {
    ViewRecord* record = find_view(view);
    if (!record) return;
    WindowRecord& window = *find_window(record->window);
    // Both the old and the new place are marked, so the next painting covers their bounding box.
    // Unscaled, {0,0,10,10} moved to x 30 gives {0,0,40,10}.
    mark_pending(window, device_place(window, *record));
    record->place.x = x;
    record->place.y = y;
    mark_pending(window, device_place(window, *record));
    if (record->kind != ViewKind::IMAGE) backend_update_view(*record);
}

void remove_view(int view) {
    auto record = std::find_if(views.begin(), views.end(),
                               [&](const ViewRecord& v) { return v.number == view; });
    if (record == views.end()) return;
    WindowRecord& window = *find_window(record->window);
    // Marked before the record is erased, since the place is read from the record.
    mark_pending(window, device_place(window, *record));
    destroy_view_at(record);
}

std::optional<Rect> view_rect(int view) {
    const ViewRecord* record = find_view(view);
    if (!record) return std::nullopt;
    return record->place;
}

int create_text_view(int window, int view, Rect place, const std::string& text, bool centred) {
    ViewRecord* record = add_system_view(window, view, ViewKind::TEXT, place, text);
    // An unknown window gives back the number that was passed, and no view is made.
    if (!record) return view;
    record->centred = centred;
    make_native(record);
    // The number actually used, which is the chosen one when ANY_VIEW_NUMBER was passed.
    return record->number;
}

void create_frame_view(int window, int view, Rect place, const std::string& caption) {
    make_native(add_system_view(window, view, ViewKind::FRAME, place, caption));
}

void create_push_button(int window, int view, Rect place, const std::string& label) {
    make_native(add_system_view(window, view, ViewKind::PUSH_BUTTON, place, label));
}

void create_image_button(int window, int view, Rect place, int image) {
    ViewRecord* record = add_system_view(window, view, ViewKind::IMAGE_BUTTON, place, "");
    // Set before make_native, since the backend paints the button from the record's picture.
    if (record) record->picture = image_at(image);
    make_native(record);
}

void create_hyperlink(int window, int view, Rect place, const std::string& text, Colour hover,
                      bool underline) {
    ViewRecord* record = add_system_view(window, view, ViewKind::HYPERLINK, place, text);
    if (record) {
        // Set before make_native, which builds the link from these fields.
        record->hover = hover;
        record->underline = underline;
    }
    make_native(record);
}

void set_view_text(int view, const std::string& text) {
    ViewRecord* record = find_view(view);
    // Image views carry no text. For the others, the backend relabels the widget or rewraps a text
    // view.
    if (!record || record->kind == ViewKind::IMAGE) return;
    record->text = text;
    backend_update_view(*record);
}
