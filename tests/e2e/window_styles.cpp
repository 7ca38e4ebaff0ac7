// A small Windows program for the end-to-end tests under Wine: prints each
// visible top-level window of the session, one a line, as its client area on
// the screen (x y width height), its extended style and whether it has an
// owner, so that a test can tell whether the taskbar lists it.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK print_window(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) return TRUE;
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ld %ld %ld %ld %lu %d\n", origin.x, origin.y, client.right, client.bottom,
                static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)),
                GetWindow(window, GW_OWNER) != nullptr ? 1 : 0);
    return TRUE;
}

}  // namespace

int main() {
    // Places in the screen's own pixels, as the game's are at any desktop scale.
    SetProcessDPIAware();
    EnumWindows(print_window, 0);
    return 0;
}
