// The event queue: one native message at a time turned into the event the game
// sees. Close requests, right clicks and double clicks are collected and handed
// out first by the following calls; two identical ones in a row count once.
#include <deque>
#include <utility>

#include "platform/core.h"

namespace {

std::deque<UiEvent> collected;
std::optional<int> pressed_button;  // the button the left button went down on, until it comes up

void collect(UiEvent event) {
    if (!collected.empty() && collected.back() == event) return;
    collected.push_back(event);
}

bool reports_clicks(ViewKind kind) {
    return kind != ViewKind::TEXT && kind != ViewKind::FRAME;
}

// The earliest-made view under the point that reports clicks, among the image
// views or among the system's buttons and links. Text views and the background
// give nothing. The point is in device pixels and is tested against each view's
// place as drawn, so a click lands on what the screen shows there.
std::optional<int> view_at(int window, int x, int y, bool image_views) {
    const WindowRecord* record = find_window(window);
    if (!record) return std::nullopt;
    for (const ViewRecord* view : views_of(window)) {
        if (!reports_clicks(view->kind)) continue;
        if ((view->kind == ViewKind::IMAGE) != image_views) continue;
        const Rect r = device_place(*record, *view);
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return view->number;
    }
    return std::nullopt;
}

UiEvent click_on(int view) { return {EventKind::VIEW_CLICK, view}; }

bool is_link(int view) { return find_view(view)->kind == ViewKind::HYPERLINK; }

// A left press (or the second press of a double click). A button or link lies
// over the window's own drawing and takes the press; a button remembers it, as
// its click needs the release on it too. Elsewhere the image view there, if
// any, is clicked by the press itself: it is returned.
std::optional<int> press(const Message& message) {
    const std::optional<int> system_view = view_at(message.window, message.x, message.y, false);
    pressed_button = system_view && !is_link(*system_view) ? system_view : std::nullopt;
    if (system_view) return std::nullopt;
    return view_at(message.window, message.x, message.y, true);
}

// A left release clicks a button only if the press went down on it as well, and
// the link wherever the press went down.
UiEvent release(const Message& message) {
    const std::optional<int> pressed = std::exchange(pressed_button, std::nullopt);
    const std::optional<int> view = view_at(message.window, message.x, message.y, false);
    if (view && (is_link(*view) || view == pressed)) return click_on(*view);
    return {EventKind::OTHER, 0};
}

UiEvent match_shortcut(const Message& message) {
    const WindowRecord* window = find_window(message.window);
    const Shortcut* shortcut = window ? find_shortcut(*window, message.key, message.modifiers) : nullptr;
    if (!shortcut) return {EventKind::OTHER, 0};
    return {EventKind::SHORTCUT, shortcut->number};
}

UiEvent take_event(int timeout_ms) {
    paint_pending_areas();
    if (!collected.empty()) {
        const UiEvent event = collected.front();
        collected.pop_front();
        return event;
    }
    return deliver_message(backend_next_message(timeout_ms));
}

}  // namespace

UiEvent deliver_message(const Message& message) {
    const UiEvent other{EventKind::OTHER, 0};
    switch (message.kind) {
    case MessageKind::NONE:
        return {EventKind::NONE, 0};
    case MessageKind::LEFT_DOWN:
        if (auto view = press(message)) return click_on(*view);
        return other;
    case MessageKind::LEFT_UP:
        return release(message);
    case MessageKind::LEFT_DOUBLE:
        if (auto view = press(message)) collect(click_on(*view));
        return other;
    case MessageKind::RIGHT_UP:
        if (auto view = view_at(message.window, message.x, message.y, true)) collect(click_on(*view));
        return other;
    case MessageKind::KEY:
        return match_shortcut(message);
    case MessageKind::CLOSE:
        collect({EventKind::CLOSE_REQUEST, 0});
        return other;
    case MessageKind::EXPOSE:
        if (WindowRecord* window = find_window(message.window)) redraw_window(window->number);
        return other;
    case MessageKind::SCALE_CHANGED:
        if (WindowRecord* window = find_window(message.window)) rescale_window(*window, message.scale);
        return other;
    case MessageKind::OTHER:
        return other;
    }
    return other;
}

const Shortcut* find_shortcut(const WindowRecord& window, int key, int modifiers) {
    for (const Shortcut& shortcut : window.shortcuts)
        if (shortcut.key == key && shortcut.modifiers == modifiers) return &shortcut;
    return nullptr;
}

void clear_collected_events() {
    collected.clear();
    pressed_button.reset();
}

UiEvent wait_event() { return take_event(WAIT_FOREVER); }

UiEvent wait_event(int timeout_ms) { return take_event(timeout_ms < 0 ? 0 : timeout_ms); }

UiEvent handle_pending_event() { return take_event(0); }
