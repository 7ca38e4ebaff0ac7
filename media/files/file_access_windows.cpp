// Windows files: the UTF-8 path becomes UTF-16 for _wopen (the narrow calls
// would read it in the ANSI code page), the file is opened in binary mode (no
// newline translation, no end at a Ctrl+Z byte), sizes are 64-bit, and
// positional reads go to ReadFile with an offset, which the C runtime lacks.
// ReadFile moves a synchronous file's position even then, so the position is
// put back: a reader may go on reading from where it was.
#include "media/files/file_access.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

std::wstring utf16_of(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

// One call reads at most this much: the C runtime and ReadFile count in 32 bits.
constexpr size_t LARGEST_READ = 1u << 30;

}  // namespace

std::optional<OpenedFile> open_regular_file(const std::string& utf8_path) {
    const std::wstring path = utf16_of(utf8_path);
    if (path.empty()) return std::nullopt;
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return std::nullopt;
    struct _stat64 facts {};
    if (_fstat64(fd, &facts) != 0 || (facts.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return std::nullopt;
    }
    return OpenedFile{fd, int64_t(facts.st_size)};
}

int64_t read_next(int fd, uint8_t* out, size_t count) {
    return _read(fd, out, unsigned(std::min(count, LARGEST_READ)));
}

int64_t read_at(int fd, uint64_t offset, uint8_t* out, size_t count) {
    const HANDLE file = HANDLE(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) return -1;
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    const bool read = ReadFile(file, out, DWORD(std::min(count, LARGEST_READ)), &got, &at);
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    if (!read) return error == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

void close_file(int fd) { _close(fd); }
