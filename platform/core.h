// The platform core's records and the hooks each backend provides. Only
// platform/ includes this file: game code sees window.h, event.h and the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/image.h"
#include "platform/scale.h"
#include "platform/window.h"

enum class ViewKind { IMAGE, TEXT, FRAME, PUSH_BUTTON, IMAGE_BUTTON, HYPERLINK };

struct ViewRecord {
    int number = 0;
    int window = 0;
    ViewKind kind = ViewKind::IMAGE;
    Rect place;                            // in the window, logical pixels
    std::shared_ptr<const Image> picture;  // image views and image buttons
    std::string text;                      // text, frame caption, button label, link
    bool centred = false;
    Colour hover;
    bool underline = false;
    void* native = nullptr;                // the backend's widget, if any
};

struct Shortcut {
    int key = 0;
    int modifiers = 0;
    int number = 0;
};

// A window's client area is the game's logical size; its framebuffer and every
// area the core repaints or presents are in device pixels at the window's scale.
struct WindowRecord {
    int number = 0;
    std::string title;
    WindowStyle style = WindowStyle::FRAMED;
    int width = 0;                       // client area, logical pixels
    int height = 0;
    Scale scale = UNSCALED;              // device pixels per logical pixel
    int device_width = 0;                // the client area in device pixels
    int device_height = 0;
    std::vector<uint8_t> framebuffer;    // the client area as RGB rows, device_width * 3 bytes each
    std::vector<Shortcut> shortcuts;
    std::optional<Rect> pending_paint;   // device pixels; repainted when an event is next taken
    bool hidden = false;
    Rect outer;                          // on the screen, frame included (backend keeps it)
    std::shared_ptr<const Image> icon;
    int opened = 0;                      // order of opening: the newest window has the highest
    void* native = nullptr;              // the backend's window
};

// Native input as a backend hands it to the core, one message at a time.
enum class MessageKind {
    NONE,           // nothing came
    LEFT_DOWN,      // window, x, y (client coordinates in device pixels), on the system's views as well
    LEFT_UP,
    LEFT_DOUBLE,    // the second click of a double click
    RIGHT_UP,
    KEY,            // window, key, modifiers
    CLOSE,          // the close box or the system's close command on window
    EXPOSE,         // window must be repainted whole
    SCALE_CHANGED,  // window is shown at another scale (another monitor, a new setting)
    OTHER,          // anything else the game does not care about
};

struct Message {
    MessageKind kind = MessageKind::NONE;
    int window = -1;
    int x = 0, y = 0;
    int key = 0, modifiers = 0;
    Scale scale = UNSCALED;  // SCALE_CHANGED
};

constexpr int WAIT_FOREVER = -1;

// Core services for the backends.
WindowRecord* find_window(int window);
ViewRecord* find_view(int view);
// A logical rectangle in device pixels at a scale: each edge and length rounded down.
Rect device_rect(Rect logical, Scale scale);
// Where a view lies in its window's framebuffer.
Rect device_place(const WindowRecord& window, const ViewRecord& view);
// The picture at another scale (nearest device pixel), for a window whose scale
// changed after the picture was made; the picture itself when the scale is its own.
std::shared_ptr<const Image> picture_at_scale(const std::shared_ptr<const Image>& picture, Scale scale);
std::vector<WindowRecord*> all_windows();
std::vector<ViewRecord*> views_of(int window);   // in creation order
// Repaints an area of the framebuffer: background, then every view in creation order.
void repaint_area(WindowRecord& window, Rect area);
// Turns one message into the event the game sees (hit-testing, shortcuts, collection).
UiEvent deliver_message(const Message& message);
// The window's shortcut for a key with exactly these modifiers, or null.
const Shortcut* find_shortcut(const WindowRecord& window, int key, int modifiers);
// Forgets collected events and a button's press (platform start and release).
void clear_collected_events();

// Hooks each backend implements. The core calls them, always from the game's
// one thread, while it carries out a call of the game's (window.h, event.h); a
// hook never calls the game. A hook may read the core's records (find_window,
// find_view, views_of) but never opens, closes or changes windows or views. Input
// that arrives while a hook runs is kept by the backend for backend_next_message.
//
// open_window, before the record is made: the scale of the screen new windows
// are centred on. picture_scale, while no window is open.
Scale backend_screen_scale();
// open_window, after the record (number, title, style, client size, scale, a
// black framebuffer) is made: makes the native window, shown, active, centred
// where the system lets a program place windows, and on the screen before it
// returns. Sets window.native and window.outer. False if the system refuses:
// the core then forgets the record. A window that turns out to show at another
// scale than its record's is reported by a SCALE_CHANGED message.
bool backend_open_window(WindowRecord& window);
// close_window, after every system view of the window has been destroyed
// (backend_destroy_view), before the record goes. Must cope with a native
// window the system has already taken down with its owner.
void backend_close_window(WindowRecord& window);
// set_client_size and a change of scale, after the record's size, scale and
// framebuffer changed: the client area takes the framebuffer's size. The outer
// top-left corner stays where it is.
void backend_resize_client(WindowRecord& window);
// hide_window and show_window, after window.hidden changed. Showing returns once
// the window is on the screen again and has been painted.
void backend_set_visible(WindowRecord& window, bool visible);
// set_window_icon, after window.icon was set.
void backend_set_icon(WindowRecord& window);
// Whenever the core has repainted part of a framebuffer that must be seen at
// once (a view drawing itself, a whole repaint, the next painting): the
// framebuffer's rectangle is on the screen before this returns.
void backend_present(WindowRecord& window, Rect area);
// create_text_view and the other system views (all but IMAGE), after the view's
// record is filled in: makes the native widget and sets view.native.
void backend_create_view(WindowRecord& window, ViewRecord& view);
// set_view_text and move_view on a system view, after its record changed, and
// every system view of a window whose scale changed (place, size and font anew).
void backend_update_view(ViewRecord& view);
// remove_view, a view made anew under its number, and close_window: takes down
// the widget, whether or not the system already has, and clears view.native.
void backend_destroy_view(ViewRecord& view);
// face_colour: the system's face colour for dialogs and buttons.
Colour backend_face_colour();
// wait_event and handle_pending_event, for the next native message: waits up to
// timeout_ms (0: only what is pending; WAIT_FOREVER: as long as needed). NONE when
// nothing came. The core turns it into the game's event (deliver_message).
Message backend_next_message(int timeout_ms);

// A window shown at another scale: the framebuffer takes the new device size
// and everything is repainted and shown at once; the views keep their logical places.
void rescale_window(WindowRecord& window, Scale scale);

// Painting helpers shared by the core's files; areas in device pixels.
Rect clip_to_client(const WindowRecord& window, Rect area);
Rect bounding_rect(Rect a, Rect b);
void draw_view(WindowRecord& window, const ViewRecord& view, Rect area);
void repaint_area_except(WindowRecord& window, Rect area, int skipped_view);
// Repaints and shows every window's pending area: the window's next painting.
void paint_pending_areas();
