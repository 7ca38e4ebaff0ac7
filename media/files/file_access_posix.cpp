// POSIX files: opened non-blocking, so a FIFO or a device never waits for a
// writer before fstat has refused it; positional reads with pread.
#include "media/files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::optional<OpenedFile> open_regular_file(const std::string& utf8_path) {
    const int fd = open(utf8_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat facts {};
    if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    return OpenedFile{fd, int64_t(facts.st_size)};
}

int64_t read_next(int fd, uint8_t* out, size_t count) {
    for (;;) {
        const ssize_t got = read(fd, out, count);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

int64_t read_at(int fd, uint64_t offset, uint8_t* out, size_t count) {
    for (;;) {
        const ssize_t got = pread(fd, out, count, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

void close_file(int fd) { close(fd); }
