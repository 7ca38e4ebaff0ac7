// The wxWidgets backend: native windows that show the core's framebuffers, the
// system's own views, dialogs, and native input turned into core messages.
//
// wxWidgets is started without handing it the main loop: every native event is
// dispatched from backend_next_message, one at a time, and the handlers below
// only put messages in the inbox for the core to take.
//
// The core's framebuffers and input are in device pixels, its views' places in
// logical pixels; wx takes sizes in its own unit (display_scale.h), so every
// place, size and position is converted here, and pictures become bitmaps that
// wx draws at the window's scale.
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/renderer.h>
#include <wx/statbox.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "platform/core.h"
#include "platform/dialog.h"
#include "platform/platform.h"
#include "platform/file_filter.h"
#include "platform/wx/desktop_identity.h"
#include "platform/wx/display_scale.h"
#include "platform/wx/window_manager.h"
#include "platform/clock.h"

namespace {

// wxWidgets owns every native widget: a frame deletes its canvas, the canvas
// deletes the system's views on it, and a frame deletes the frames that float on
// it (the farewell window over the main window after a win). So the backend holds
// widgets only by weak reference, which wx clears when it deletes the widget:
// whatever order the windows close in, nothing is destroyed twice or touched
// after wx has deleted it.
struct NativeWindow {
    wxWeakRef<wxFrame> frame;
    wxWeakRef<wxPanel> canvas;  // shows the framebuffer; parent of the system's views
};

struct NativeView {
    wxWeakRef<wxWindow> widget;
};

std::deque<Message> inbox;
wxGUIEventLoop* event_loop = nullptr;
wxEventLoopActivator* loop_activator = nullptr;
Colour face;

NativeWindow* native_of(const WindowRecord& window) {
    return static_cast<NativeWindow*>(window.native);
}

// The window's frame while wx has not deleted it; null otherwise.
wxFrame* frame_of(const WindowRecord& window) {
    const NativeWindow* native = native_of(window);
    return native ? native->frame.get() : nullptr;
}

wxPanel* canvas_of(const WindowRecord& window) {
    const NativeWindow* native = native_of(window);
    return native ? native->canvas.get() : nullptr;
}

wxWindow* widget_of(const ViewRecord& view) {
    const auto* native = static_cast<const NativeView*>(view.native);
    return native ? native->widget.get() : nullptr;
}

Message message_of(MessageKind kind, int window) {
    Message message;
    message.kind = kind;
    message.window = window;
    return message;
}

// Device pixels per wx unit in the window.
Scale unit_of(const WindowRecord& window) { return wx_unit(window.scale); }

// A rectangle of device pixels in wx units, grown to whole units.
wxRect wx_rect_of_device(Rect device, Scale unit) {
    const int left = device.x * unit.logical / unit.device;
    const int top = device.y * unit.logical / unit.device;
    return wxRect(left, top, to_logical(device.x + device.width, unit) - left,
                  to_logical(device.y + device.height, unit) - top);
}

// Where a logical place of the window lies, in wx units.
wxRect wx_rect_of(Rect logical, const WindowRecord& window) {
    return wx_rect_of_device(device_rect(logical, window.scale), unit_of(window));
}

wxSize wx_client_size(const WindowRecord& window) {
    return wx_rect_of_device({0, 0, window.device_width, window.device_height}, unit_of(window)).GetSize();
}

// A picture as a bitmap that wx draws one device pixel to a pixel.
wxBitmap bitmap_of(const wxImage& image, Scale unit) {
    return wxBitmap(image, wxBITMAP_SCREEN_DEPTH, double(unit.device) / unit.logical);
}

void post_mouse(MessageKind kind, int window, const wxMouseEvent& event) {
    const WindowRecord* record = find_window(window);
    const Scale unit = record ? unit_of(*record) : UNSCALED;
    Message message = message_of(kind, window);
    message.x = to_device(event.GetX(), unit);
    message.y = to_device(event.GetY(), unit);
    inbox.push_back(message);
}

// Keys as the core's shortcuts name them: Return, Escape, Space, upper-case letters.
int key_code_of(const wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code == WXK_NUMPAD_ENTER) return KEY_RETURN;
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    return code;
}

int modifiers_of(const wxKeyboardState& state) {
    int modifiers = MODIFIER_NONE;
    if (state.ControlDown()) modifiers |= MODIFIER_CTRL;
    if (state.ShiftDown()) modifiers |= MODIFIER_SHIFT;
    if (state.AltDown()) modifiers |= MODIFIER_ALT;
    return modifiers;
}


// Every key reaches the top-level window first: a shortcut is taken here, before
// the focused button sees it; other keys go on (Tab moves the focus).
void on_key(int window, wxKeyEvent& event) {
    Message message = message_of(MessageKind::KEY, window);
    message.key = key_code_of(event);
    message.modifiers = modifiers_of(event);
    inbox.push_back(message);
    const WindowRecord* record = find_window(window);
    if (!record || !find_shortcut(*record, message.key, message.modifiers)) event.Skip();
}

// The close box and the system's close command become a request; the window stays.
void on_close(int window, wxCloseEvent& event) {
    inbox.push_back(message_of(MessageKind::CLOSE, window));
    if (event.CanVeto()) event.Veto();
}

std::set<int> painted_windows;  // windows whose canvas has been painted since shown

// Pushes the framebuffer's damaged rectangles to the screen, each device pixel
// of the framebuffer to a device pixel of the screen.
void on_paint(int window, wxPanel* canvas) {
    wxPaintDC dc(canvas);
    painted_windows.insert(window);
    const WindowRecord* record = find_window(window);
    if (!record) return;
    const Scale unit = unit_of(*record);
    const wxRect framebuffer(0, 0, record->device_width, record->device_height);
    for (wxRegionIterator part(canvas->GetUpdateRegion()); part; ++part) {
        const wxRect wx_area = part.GetRect();
        const wxRect area = wxRect(to_device(wx_area.x, unit), to_device(wx_area.y, unit),
                                   to_device(wx_area.width, unit), to_device(wx_area.height, unit))
                                .Intersect(framebuffer);
        if (area.IsEmpty()) continue;
        wxImage image(area.width, area.height, false);
        unsigned char* out = image.GetData();
        for (int y = 0; y < area.height; ++y)
            std::copy_n(record->framebuffer.data() + (size_t(area.y + y) * record->device_width + area.x) * 3,
                        size_t(area.width) * 3, out + size_t(y) * area.width * 3);
        const wxRect at = wx_rect_of_device({area.x, area.y, area.width, area.height}, unit);
        dc.DrawBitmap(bitmap_of(image, unit), at.x, at.y);
    }
}

// Windows: the window was moved to a monitor of another DPI, or the setting
// changed. wx's own handling resizes it roughly; the core gives it its exact
// size and draws it anew at the new scale when it takes the message.
void on_scale_change(int window, wxFrame* frame, wxDPIChangedEvent& event) {
    event.Skip();
    if (event.GetEventObject() != frame) return;
    Message message = message_of(MessageKind::SCALE_CHANGED, window);
    message.scale = make_scale(event.GetNewDPI().y, wxDisplay::GetStdPPIValue());
    inbox.push_back(message);
}

void bind_input(int window, NativeWindow& native) {
    native.frame->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& e) { on_key(window, e); });
    native.frame->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent& e) { on_close(window, e); });
    wxFrame* frame = native.frame;
    frame->Bind(wxEVT_DPI_CHANGED, [window, frame](wxDPIChangedEvent& e) { on_scale_change(window, frame, e); });
    wxPanel* canvas = native.canvas;
    canvas->Bind(wxEVT_PAINT, [window, canvas](wxPaintEvent&) { on_paint(window, canvas); });
    canvas->Bind(wxEVT_LEFT_DOWN, [window](wxMouseEvent& e) {
        post_mouse(MessageKind::LEFT_DOWN, window, e);
        e.Skip();
    });
    canvas->Bind(wxEVT_LEFT_UP, [window](wxMouseEvent& e) {
        post_mouse(MessageKind::LEFT_UP, window, e);
        e.Skip();
    });
    canvas->Bind(wxEVT_LEFT_DCLICK, [window](wxMouseEvent& e) {
        post_mouse(MessageKind::LEFT_DOUBLE, window, e);
    });
    canvas->Bind(wxEVT_RIGHT_UP, [window](wxMouseEvent& e) {
        post_mouse(MessageKind::RIGHT_UP, window, e);
    });
}

// Where the frame's top-left corner goes: centred on the primary screen by its
// full size, the outer size being the client size plus the frame; a window
// larger than the screen is placed as if it were as large as the screen.
wxPoint centred_corner(wxSize client, wxSize decorations) {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const int width = std::min(client.x + decorations.x, screen.width);
    const int height = std::min(client.y + decorations.y, screen.height);
    return {screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2};
}

// How long a window waits for the window system to confirm one step of its
// opening (mapped, sized, framed, moved, painted) before it goes on without it.
// Every wait ends as soon as its event arrives; this is the one fallback, for a
// window manager that announces something and never does it, and it is long
// enough for a busy machine.
constexpr int CONFIRMATION_PATIENCE_MS = 1000;

// Dispatches native events until the condition holds or the patience runs out.
template <typename Condition>
void dispatch_until(Condition condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(CONFIRMATION_PATIENCE_MS);
    while (!condition() && std::chrono::steady_clock::now() < give_up) {
        event_loop->DispatchTimeout(5);
        wxTheApp->ProcessPendingEvents();
    }
}

wxSize decorations_of(const wxFrame* frame) { return frame->GetSize() - frame->GetClientSize(); }

// The frame's size: a fixed-size frame is first mapped at the size GTK asks of
// its contents, so the size is given again once it is on the screen.
void settle_size(wxFrame* frame, wxSize client, bool framed) {
    dispatch_until([&] { return frame->IsShownOnScreen(); });
    if (framed)
        frame->SetClientSize(client);
    else
        frame->SetSize(client);
    dispatch_until([&] { return frame->GetClientSize() == client; });
}

// A window manager that reports its frames does so when it has framed the
// window; wx then counts the frame in the window's size. Until then the
// window's outer size is unknown, and a window centred by its client size alone
// would sit low and to the right by the frame's size.
void wait_until_framed(wxFrame* frame, bool framed, WindowManager manager) {
    if (framed && manager == WindowManager::REPORTS_FRAMES)
        dispatch_until([&] { return decorations_of(frame).y > 0; });
}

// Moves the frame until its client area lands where centring by the outer size
// puts it (the first move can be overridden by a window manager's own placement).
// Where the system places windows itself, the window stays where it was put.
void centre_on_screen(wxFrame* frame, wxSize client, WindowManager manager) {
    if (manager == WindowManager::PLACES_WINDOWS) return;
    const wxSize decorations = decorations_of(frame);
    const wxPoint corner = centred_corner(client, decorations);
    const wxPoint client_origin = corner + wxSize(decorations.x / 2, decorations.y - decorations.x / 2);
    const auto placed = [&] { return frame->ClientToScreen(wxPoint()) == client_origin; };
    for (int attempt = 0; attempt < 3 && !placed(); ++attempt) {
        frame->Move(corner + wxSize(0, 1));  // wx drops a move to where it thinks the frame is
        frame->Move(corner);
        dispatch_until(placed);
    }
}

// A window just shown is on the screen once the system has asked it to paint:
// until then nothing drawn into it can be seen. Input that arrives meanwhile
// waits in the inbox.
void wait_until_painted(int window) {
    dispatch_until([window] { return painted_windows.count(window) > 0; });
}

wxFrame* front_frame() {
    for (WindowRecord* window : all_windows())
        if (wxFrame* frame = frame_of(*window); frame && frame->IsActive()) return frame;
    return nullptr;
}

wxFrame* owner_for_new_window() {
    WindowRecord* main_window = find_window(0);
    return main_window ? frame_of(*main_window) : nullptr;
}

// A framed window: title bar, system menu, minimise and close box, fixed size.
// A borderless one is a plain pop-up window, listed by the taskbar and the
// window switcher like any other, so that a player who covered it finds it
// again. Opened over the main window (the farewell window after a win) it
// floats on it; wx then gives it, owned as it is, the style the Windows taskbar
// lists (WS_EX_APPWINDOW), and GTK sets no skip-taskbar hint.
long frame_style(bool framed, const wxFrame* owner) {
    if (framed) return wxCAPTION | wxMINIMIZE_BOX | wxCLOSE_BOX | wxSYSTEM_MENU;
    return wxBORDER_NONE | (owner ? wxFRAME_FLOAT_ON_PARENT : 0);
}

// The picture of an image button, centred on its face and clipped to it, one
// pixel right and down while the button is held; drawn at the window's scale.
void paint_image_button(wxWindow* button, const ViewRecord& view, bool held) {
    wxPaintDC dc(button);
    const wxSize size = button->GetClientSize();
    wxRendererNative::Get().DrawPushButton(button, dc, wxRect(size), held ? int(wxCONTROL_PRESSED) : 0);
    const WindowRecord* window = find_window(view.window);
    if (!view.picture || !window) return;
    const auto shown = picture_at_scale(view.picture, window->scale);
    const Image& picture = *shown;
    wxImage image(picture.width, picture.height, false);
    for (size_t i = 0, n = size_t(picture.width) * picture.height; i < n; ++i)
        std::copy_n(picture.pixels.data() + i * channels_of(picture), 3, image.GetData() + i * 3);
    const int border = button->FromDIP(2);
    if (button->HasFocus())
        wxRendererNative::Get().DrawFocusRect(button, dc, wxRect(size).Deflate(button->FromDIP(3)));
    dc.SetClippingRegion(border, border, size.x - 2 * border, size.y - 2 * border);
    const int shift = held ? button->FromDIP(1) : 0;
    const wxSize picture_size = wx_rect_of_device({0, 0, picture.width, picture.height}, unit_of(*window)).GetSize();
    dc.DrawBitmap(bitmap_of(image, unit_of(*window)), (size.x - picture_size.x) / 2 + shift,
                  (size.y - picture_size.y) / 2 + shift);
}

// A press or release on a system view goes to the core as one on its window,
// at the same place in the window's client area: the core decides what it
// clicks (a button, pressed and released on it; the link, released over it).
// The view's own handling goes on, so a button shows itself held.
void forward_mouse(wxWindow* widget, int window) {
    const auto post = [widget, window](MessageKind kind, wxMouseEvent& e) {
        wxMouseEvent in_window(e);
        in_window.SetPosition(widget->GetPosition() + e.GetPosition());
        post_mouse(kind, window, in_window);
        e.Skip();
    };
    widget->Bind(wxEVT_LEFT_DOWN, [post](wxMouseEvent& e) { post(MessageKind::LEFT_DOWN, e); });
    widget->Bind(wxEVT_LEFT_DCLICK, [post](wxMouseEvent& e) { post(MessageKind::LEFT_DOUBLE, e); });
    widget->Bind(wxEVT_LEFT_UP, [post](wxMouseEvent& e) { post(MessageKind::LEFT_UP, e); });
}

// Windows' dialog manager presses the focused push button on Return before
// the window sees the key, so the window's shortcuts would miss it (Space and
// Esc reach on_key first). A press of the button that no mouse release on it
// brought is that key, and is handed on as the key; a mouse click is the
// core's to judge from the press and the release.
void take_return_from(wxButton* button, int window) {
    auto released_by_mouse = std::make_shared<bool>(false);
    button->Bind(wxEVT_LEFT_UP, [released_by_mouse](wxMouseEvent& e) {
        *released_by_mouse = true;  // the button's own click, if it makes one, comes in this dispatch
        wxTheApp->CallAfter([released_by_mouse] { *released_by_mouse = false; });
        e.Skip();
    });
    button->Bind(wxEVT_BUTTON, [released_by_mouse, window](wxCommandEvent&) {
        if (*released_by_mouse) return;
        Message message = message_of(MessageKind::KEY, window);
        message.key = KEY_RETURN;
        message.modifiers = modifiers_of(wxGetMouseState());
        inbox.push_back(message);
    });
}

std::map<int, bool> held_buttons;  // image buttons by view number: held down now

// Held from the press to the release, with the mouse captured meanwhile so
// that the release comes back to the button wherever it happens.
wxWindow* make_image_button(wxPanel* parent, int view) {
    auto* button = new wxWindow(parent, wxID_ANY);
    button->SetBackgroundStyle(wxBG_STYLE_PAINT);
    button->SetCanFocus(true);
    held_buttons[view] = false;
    button->Bind(wxEVT_PAINT, [button, view](wxPaintEvent&) {
        if (const ViewRecord* record = find_view(view))
            paint_image_button(button, *record, held_buttons[view]);
    });
    const auto hold = [button, view](wxMouseEvent& e) {
        held_buttons[view] = true;
        button->SetFocus();
        if (!button->HasCapture()) button->CaptureMouse();
        button->Refresh();
        e.Skip();
    };
    button->Bind(wxEVT_LEFT_DOWN, hold);
    button->Bind(wxEVT_LEFT_DCLICK, hold);
    button->Bind(wxEVT_LEFT_UP, [button, view](wxMouseEvent& e) {
        e.Skip();
        if (!held_buttons[view]) return;
        held_buttons[view] = false;
        if (button->HasCapture()) button->ReleaseMouse();
        button->Refresh();
    });
    button->Bind(wxEVT_SET_FOCUS, [button](wxFocusEvent& e) { button->Refresh(); e.Skip(); });
    button->Bind(wxEVT_KILL_FOCUS, [button](wxFocusEvent& e) { button->Refresh(); e.Skip(); });
    button->Bind(wxEVT_MOUSE_CAPTURE_LOST, [view](wxMouseCaptureLostEvent&) { held_buttons[view] = false; });
    return button;
}


// Text wrapped at word boundaries within the view's width. The views are sized
// for a small interface font: where the system's default font is larger, its
// size is stepped down until the wrapped text fits the view's height. The font
// is the system's for the window's scale, as is the view's size in wx units.
void set_wrapped_text(wxStaticText* text, const ViewRecord& view, wxSize size) {
    constexpr double SMALLEST_POINTS = 7;
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    for (;;) {
        text->SetFont(font);
        text->SetLabel(wxString::FromUTF8(view.text));
        text->Wrap(size.x);
        wxScreenDC measure;
        measure.SetFont(text->GetFont());
        const bool fits = measure.GetMultiLineTextExtent(text->GetLabel()).y <= size.y;
        if (fits || font.GetFractionalPointSize() <= SMALLEST_POINTS) break;
        font.SetFractionalPointSize(font.GetFractionalPointSize() - 0.5);
    }
    text->SetSize(size);
}

wxWindow* make_system_view(wxPanel* canvas, const WindowRecord& window, const ViewRecord& view) {
    const wxRect place = wx_rect_of(view.place, window);
    const wxPoint at = place.GetPosition();
    const wxSize size = place.GetSize();
    switch (view.kind) {
    case ViewKind::TEXT: {
        auto* text = new wxStaticText(canvas, wxID_ANY, "", at, size,
                                      view.centred ? wxALIGN_CENTRE_HORIZONTAL : wxALIGN_LEFT);
        set_wrapped_text(text, view, size);
        return text;
    }
    case ViewKind::FRAME:
        return new wxStaticBox(canvas, wxID_ANY, wxString::FromUTF8(view.text), at, size);
    case ViewKind::PUSH_BUTTON: {
        auto* button = new wxButton(canvas, wxID_ANY, wxString::FromUTF8(view.text), at, size);
        take_return_from(button, view.window);
        return button;
    }
    case ViewKind::IMAGE_BUTTON: {
        wxWindow* button = make_image_button(canvas, view.number);
        button->SetSize(wxRect(at, size));
        return button;
    }
    case ViewKind::HYPERLINK: {
        auto* link = new wxGenericHyperlinkCtrl(canvas, wxID_ANY, wxString::FromUTF8(view.text), "",
                                                at, size, wxHL_ALIGN_LEFT | wxBORDER_NONE);
        link->SetNormalColour(*wxBLACK);
        link->SetVisitedColour(*wxBLACK);
        link->SetHoverColour(wxColour(view.hover.red, view.hover.green, view.hover.blue));
        wxFont font = link->GetFont();
        font.SetUnderlined(view.underline);
        link->SetFont(font);
        link->SetCanFocus(false);
        // The link's own event, for a click on its text alone, is not used; left
        // unhandled it would open the link's address itself.
        link->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent&) {});
        return link;
    }
    case ViewKind::IMAGE:
        break;
    }
    return nullptr;
}

// One native event at most; afterwards the work wx defers to idle time, which
// a loop that only polls would never run (destroyed windows are deleted there).
bool dispatch_one(int timeout_ms) {
    const bool dispatched = timeout_ms == 0 ? (event_loop->Pending() && event_loop->Dispatch())
                                            : event_loop->DispatchTimeout(timeout_ms) > 0;
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    return dispatched;
}

Message take_inbox() {
    const Message message = inbox.front();
    inbox.pop_front();
    return message;
}

}  // namespace

Scale backend_screen_scale() { return event_loop ? screen_scale() : UNSCALED; }

bool platform_start() {
    // In a Wayland session GTK makes Wayland windows, which the compositor
    // places itself and draws at the output's scale; elsewhere X11 windows.
    name_program_for_desktop();
    static int argc = 1;
    static char program[] = "tessaroo";
    static char* argv[] = {program, nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        // The toolkit says nothing of why: no display server answered.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        std::fprintf(stderr, "tessaroo: no desktop to open a window on (WAYLAND_DISPLAY=%s, DISPLAY=%s)\n",
                     wayland ? wayland : "unset", x11 ? x11 : "unset");
        return false;
    }
    event_loop = new wxGUIEventLoop();
    loop_activator = new wxEventLoopActivator(event_loop);
    const wxColour colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    face = {colour.Red(), colour.Green(), colour.Blue()};
    return true;
}

void platform_release() {
    close_all_windows();
    free_all_images();
    clear_collected_events();
    inbox.clear();
    if (!event_loop) return;
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    delete loop_activator;
    delete event_loop;
    loop_activator = nullptr;
    event_loop = nullptr;
    wxTheApp->OnExit();
    wxEntryCleanup();
}

// Opens as a player expects: centred where the window manager allows it, and
// painted before this returns, since the game may pause next. Each step waits
// for the window system's own word that it is done (see dispatch_until).
bool backend_open_window(WindowRecord& window) {
    if (!event_loop) return false;
    const bool framed = window.style == WindowStyle::FRAMED;
    wxFrame* owner = framed ? nullptr : owner_for_new_window();
    const wxSize client = wx_client_size(window);
    auto* frame = new wxFrame(owner, wxID_ANY, wxString::FromUTF8(window.title), wxDefaultPosition,
                              client, frame_style(framed, owner));
    auto* canvas = new wxPanel(frame, wxID_ANY, wxDefaultPosition, client, wxTAB_TRAVERSAL);
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas->SetBackgroundColour(wxColour(face.red, face.green, face.blue));
    if (framed) frame->SetClientSize(client);
    auto* native = new NativeWindow;
    native->frame = frame;
    native->canvas = canvas;
    window.native = native;
    bind_input(window.number, *native);
    frame->Move(centred_corner(client, decorations_of(frame)));
    frame->Show();
    frame->Raise();
    const WindowManager manager = window_manager();
    wait_until_framed(frame, framed, manager);
    settle_size(frame, client, framed);
    centre_on_screen(frame, client, manager);
    canvas->Refresh(false);
    canvas->Update();
    wait_until_painted(window.number);
    canvas->SetFocus();
    const wxRect outer = frame->GetRect();
    window.outer = {outer.x, outer.y, outer.width, outer.height};
    if (const Scale shown = window_scale(*frame); shown != window.scale) {
        Message message = message_of(MessageKind::SCALE_CHANGED, window.number);
        message.scale = shown;
        inbox.push_back(message);
    }
    return true;
}

// Destroying a frame that wx has already deleted (with the frame it floated
// on) is skipped; the frame's canvas and views go with it.
void backend_close_window(WindowRecord& window) {
    auto* native = native_of(window);
    if (!native) return;
    if (wxFrame* frame = native->frame.get()) {
        frame->Hide();
        frame->Destroy();
    }
    delete native;
    window.native = nullptr;
    painted_windows.erase(window.number);
    wxTheApp->ProcessIdle();
}

void backend_resize_client(WindowRecord& window) {
    wxFrame* frame = frame_of(window);
    wxPanel* canvas = canvas_of(window);
    if (!frame || !canvas) return;
    const wxSize client = wx_client_size(window);
    if (window.style == WindowStyle::FRAMED)
        frame->SetClientSize(client);
    else
        frame->SetSize(client);
    canvas->SetSize(client);
}

void backend_set_visible(WindowRecord& window, bool visible) {
    wxFrame* frame = frame_of(window);
    if (!frame) return;
    painted_windows.erase(window.number);
    frame->Show(visible);
    if (!visible) return;
    frame->Raise();
    wait_until_painted(window.number);
}

void backend_set_icon(WindowRecord& window) {
    wxFrame* frame = frame_of(window);
    if (!frame || !window.icon) return;
    const Image& icon = *window.icon;
    wxImage image(icon.width, icon.height, false);
    if (icon.depth == 32) image.InitAlpha();
    for (size_t i = 0, n = size_t(icon.width) * icon.height; i < n; ++i) {
        const uint8_t* in = icon.pixels.data() + i * channels_of(icon);
        std::copy_n(in, 3, image.GetData() + i * 3);
        if (icon.depth == 32) image.GetAlpha()[i] = in[3];
    }
    wxIcon native_icon;
    native_icon.CopyFromBitmap(wxBitmap(image));
    frame->SetIcon(native_icon);
}

void backend_present(WindowRecord& window, Rect area) {
    wxPanel* canvas = canvas_of(window);
    if (!canvas) return;
    canvas->RefreshRect(wx_rect_of_device(area, unit_of(window)), false);
    canvas->Update();
}

void backend_create_view(WindowRecord& window, ViewRecord& view) {
    wxPanel* canvas = canvas_of(window);
    if (!canvas) return;
    auto* native = new NativeView;
    native->widget = make_system_view(canvas, window, view);
    view.native = native;
    if (native->widget && view.kind != ViewKind::TEXT && view.kind != ViewKind::FRAME)
        forward_mouse(native->widget, window.number);
}

// A view moved, given a text, or in a window whose scale changed: a text is
// wrapped anew when its text or its size in wx units changed.
void backend_update_view(ViewRecord& view) {
    wxWindow* widget = widget_of(view);
    const WindowRecord* window = find_window(view.window);
    if (!widget || !window) return;
    const wxRect place = wx_rect_of(view.place, *window);
    const bool resized = widget->GetSize() != place.GetSize();
    if (widget->GetRect() != place) widget->SetSize(place);
    if (view.kind == ViewKind::TEXT) {
        auto* text = static_cast<wxStaticText*>(widget);
        if (resized || text->GetLabel() != wxString::FromUTF8(view.text)) set_wrapped_text(text, view, place.GetSize());
    } else if (view.kind != ViewKind::IMAGE_BUTTON) {
        widget->SetLabel(wxString::FromUTF8(view.text));
    }
}

// A view whose window wx has already deleted is gone with it: only the record goes.
void backend_destroy_view(ViewRecord& view) {
    if (wxWindow* widget = widget_of(view)) widget->Destroy();
    delete static_cast<NativeView*>(view.native);
    view.native = nullptr;
}

Colour backend_face_colour() { return face; }

Message backend_next_message(int timeout_ms) {
    using clock = std::chrono::steady_clock;
    if (!event_loop) return {};
    if (!inbox.empty()) return take_inbox();
    if (timeout_ms == 0) {
        const bool dispatched = dispatch_one(0);
        if (!inbox.empty()) return take_inbox();
        return dispatched ? message_of(MessageKind::OTHER, -1) : Message{};
    }
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int slice = 1000;
        if (timeout_ms != WAIT_FOREVER) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) return {};
            slice = int(left.count());
        }
        dispatch_one(slice);
        if (!inbox.empty()) return take_inbox();
    }
}

// A pause takes no event of the game's: input that arrives meanwhile waits in
// the inbox. The window system's own work goes on, so what was drawn before
// the pause reaches the screen, and windows shown again repaint, even where
// the window manager holds a window's painting until it hears back from it.
void pause_ms(int milliseconds) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now());
        if (left.count() <= 0) return;
        if (event_loop)
            dispatch_one(int(left.count()));
        else
            std::this_thread::sleep_for(left);
    }
}

// Dialogs.

void message_box(const std::string& title, const std::string& text) {
    wxMessageDialog box(front_frame() ? front_frame() : owner_for_new_window(),
                        wxString::FromUTF8(text), wxString::FromUTF8(title), wxOK | wxICON_NONE);
    box.ShowModal();
}

std::string choose_file(const std::string& title, const std::string& filter) {
    wxFileDialog chooser(front_frame() ? front_frame() : owner_for_new_window(),
                         wxString::FromUTF8(title), "", "",
                         wxString::FromUTF8(file_dialog_wildcard(filter)), wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK) return "";
    return chooser.GetPath().utf8_string();
}
