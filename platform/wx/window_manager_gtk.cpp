// The window manager of a GTK desktop: on X11 its extended hints on the root
// window say whether one runs and whether it reports frame sizes
// (_NET_FRAME_EXTENTS); under Wayland the compositor places windows.
#include "platform/wx/window_manager.h"

#include <wx/display.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <span>

namespace {

// The root window's property as a list of 32-bit values of the given type.
template <typename Handler>
void read_root_property(Display* display, const char* name, Atom type, Handler handle) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display),
                                          XInternAtom(display, name, False), 0, 4096, False, type,
                                          &actual_type, &format, &count, &left, &data);
    if (status == Success && actual_type == type && format == 32 && data)
        handle(std::span(reinterpret_cast<const unsigned long*>(data), count));
    if (data) XFree(data);
}

}  // namespace

WindowManager window_manager() {
    const wxDisplayInfo info = wxGetDisplayInfo();
    if (info.type != wxDisplayX11 || !info.dpy) return WindowManager::PLACES_WINDOWS;
    auto* display = static_cast<Display*>(info.dpy);
    bool running = false;
    read_root_property(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                       [&](std::span<const unsigned long> values) { running = !values.empty(); });
    if (!running) return WindowManager::NONE;
    const Atom frame_extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    bool reports = false;
    read_root_property(display, "_NET_SUPPORTED", XA_ATOM, [&](std::span<const unsigned long> atoms) {
        for (unsigned long atom : atoms) reports = reports || atom == frame_extents;
    });
    return reports ? WindowManager::REPORTS_FRAMES : WindowManager::SILENT;
}
