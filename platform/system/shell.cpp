// The executable's path, the hand-off of an address to the desktop's default
// handler, and the end of the process.
#include "platform/shell.h"

#include <cstdlib>

#ifdef _WIN32
#include <wx/msw/wrapwin.h>
#include <wx/stdpaths.h>
#include <wx/string.h>

#include <shellapi.h>
#else
#include <spawn.h>
#include <unistd.h>

#include <climits>
extern char** environ;
#endif

#ifdef _WIN32

std::string executable_path() {
    return wxStandardPaths::Get().GetExecutablePath().ToStdString();
}

// The shell's default verb on the address, as the desktop opens it. The call
// returns once the handler has been started (SEE_MASK_NOASYNC: the run ends
// right after), not when the browser is done. The outcome is not looked at and
// nothing of ours reports it; the shell is asked to show no error box either,
// since it would show it in this process and hold the run until dismissed.
void open_address(const std::string& address) {
    const std::wstring file = wxString::FromUTF8(address).ToStdWstring();
    SHELLEXECUTEINFOW hand_off{};
    hand_off.cbSize = sizeof hand_off;
    hand_off.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    hand_off.lpVerb = nullptr;  // the default verb
    hand_off.lpFile = file.c_str();
    hand_off.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&hand_off);
}

#else

std::string executable_path() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

// The desktop's URL opener, started and not waited for.
void open_address(const std::string& address) {
    pid_t child;
    char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()),
                               nullptr};
    posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ);
}

#endif

void end_process(int exit_code) { std::exit(exit_code); }
