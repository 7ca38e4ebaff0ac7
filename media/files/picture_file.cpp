// Only a regular file is opened (see media/files/file_access.h), and its size is
// checked before anything is read.
#include "media/files/picture_file.h"

#include "media/files/file_access.h"
#include "media/files/picture_limits.h"

std::optional<PictureFile> open_picture_file(const std::string& path) {
    const auto file = open_regular_file(path);
    if (!file) return std::nullopt;
    // A size of zero or less is refused along with one above MAX_PICTURE_FILE_BYTES; the
    // descriptor is closed here, since the caller gets nothing to close.
    if (file->size <= 0 || file->size > MAX_PICTURE_FILE_BYTES) {
        close_file(file->fd);
        return std::nullopt;
    }
    return PictureFile{file->fd, file->size};
}

std::optional<std::vector<uint8_t>> read_picture_bytes(const PictureFile& file, size_t count) {
    std::vector<uint8_t> bytes;
    try {
        // A count too large to allocate answers nothing instead of letting std::bad_alloc escape.
        bytes.resize(count);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    size_t done = 0;
    while (done < count) {
        // read_next may hand back fewer bytes than asked, so reads repeat until count is reached
        // or 0 marks the end; a file shorter than count yields a shorter vector.
        const int64_t got = read_next(file.fd, bytes.data() + done, count - done);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

void close_picture_file(PictureFile& file) {
    if (file.fd >= 0) close_file(file.fd);
    file.fd = -1;
}

std::optional<std::vector<uint8_t>> read_picture_file(const std::string& path) {
    auto file = open_picture_file(path);
    if (!file) return std::nullopt;
    if (file->size > MAX_WHOLE_FILE_BYTES) {
        close_picture_file(*file);
        return std::nullopt;
    }
    auto bytes = read_picture_bytes(*file, size_t(file->size));
    close_picture_file(*file);
    // An empty result counts as failure.
    if (bytes && bytes->empty()) return std::nullopt;
    return bytes;
}
