// The few file operations the picture readers need, the same on POSIX systems
// and on Windows: a read-only open of a regular file named by a UTF-8 path, its
// 64-bit size, reads from the current position and reads at an offset. A file
// is a C runtime descriptor on both; nothing here ever blocks on a pipe or device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct OpenedFile {
    int fd = -1;
    int64_t size = 0;
};

// The file opened in binary mode, or nothing when it cannot be opened or is not
// a regular file (a directory, pipe or device).
std::optional<OpenedFile> open_regular_file(const std::string& utf8_path);
// Up to `count` bytes from the current position: how many were read, 0 at the
// end of the file, -1 on error.
int64_t read_next(int fd, uint8_t* out, size_t count);
// Up to `count` bytes from `offset`, leaving the current position alone.
int64_t read_at(int fd, uint64_t offset, uint8_t* out, size_t count);
void close_file(int fd);
