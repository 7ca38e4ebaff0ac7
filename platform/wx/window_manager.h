// What the desktop's window manager does with our top-level windows, as far as
// placing them is concerned. Asked by the wx backend each time it opens a window.
#pragma once

enum class WindowManager {
    NONE,            // X11 without a manager: no frames; a window stays where it is put
    SILENT,          // an X11 manager that does not report the frames it draws
    REPORTS_FRAMES,  // an X11 manager that reports a window's frame once it has framed it
    PLACES_WINDOWS,  // a compositor that places windows itself (Wayland): never move them
    FRAMES_KNOWN,    // the system knows a window's frame when it is made (Windows)
};

WindowManager window_manager();
