// A small Windows program for the end-to-end tests under Wine: prints each
// visible top-level window of the session, one a line, as its client area on
// the screen (x y width height), its extended style and whether it has an
// owner, so that a test can tell whether the taskbar lists it. With --texts
// TITLE, prints instead the texts of the static controls of the visible window
// of that title (a message box's text), one a line, in UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8_text_of(HWND window) {
    wchar_t text[1024];
    const int length = GetWindowTextW(window, text, 1024);
    if (length <= 0) return "";
    std::string utf8(size_t(length) * 4, '\0');
    const int written = WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), int(utf8.size()), nullptr, nullptr);
    utf8.resize(size_t(written));
    return utf8;
}

// A message box's text is in its static controls; its buttons' labels are not.
BOOL CALLBACK print_text(HWND child, LPARAM) {
    wchar_t kind[16];
    if (!IsWindowVisible(child) || !GetClassNameW(child, kind, 16) || lstrcmpiW(kind, L"Static") != 0)
        return TRUE;
    const std::string text = utf8_text_of(child);
    if (!text.empty()) std::printf("%s\n", text.c_str());
    return TRUE;
}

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
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count == 3 && std::wstring(arguments[1]) == L"--texts") {
        HWND window = FindWindowW(nullptr, arguments[2]);
        if (window && IsWindowVisible(window)) EnumChildWindows(window, print_text, 0);
    } else {
        EnumWindows(print_window, 0);
    }
    LocalFree(arguments);
    return 0;
}
