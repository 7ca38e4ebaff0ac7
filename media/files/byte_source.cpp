// A file is read at offsets into one reused buffer: fresh memory is costly to
// touch, and the file may be much larger than anything the decoders keep.
#include "media/files/byte_source.h"

#include <algorithm>
#include <cstring>

#include "media/files/file_access.h"

namespace {

// Buffer size used only for file sources; a memory source's window is the whole span.
constexpr size_t WINDOW_BYTES = 64 << 10;

// Half-open range, so an empty window contains no offset.
bool contains(const ByteWindow& window, size_t offset) {
    return offset >= window.start && offset < window.start + window.length;
}

// A memory window already covers every byte, so only the range is checked. A file window is
// refilled starting at offset, and is false at end of file or when nothing can be read.
bool move_window(ByteWindow& window, size_t offset) {
    if (window.source->fd < 0) return offset < window.source->size;
    window.start = offset;
    window.length = copy_bytes(*window.source, offset, window.buffer.data(), window.buffer.size());
    return window.length > 0;
}

const uint8_t* window_data(const ByteWindow& window) {
    return window.source->fd < 0 ? window.source->memory.data() : window.buffer.data();
}

}  // namespace

ByteSource bytes_in_memory(std::span<const uint8_t> bytes) { return {bytes, -1, bytes.size()}; }

ByteSource bytes_in_file(int fd, size_t size) { return {{}, fd, size}; }

// The count is clamped to what is left: size 100, offset 90, count 20 copies 10. File reads loop
// because read_at may return less than asked; zero or an error stops with the bytes copied so far.
size_t copy_bytes(const ByteSource& source, size_t offset, uint8_t* out, size_t count) {
    if (offset >= source.size) return 0;
    count = std::min(count, source.size - offset);
    if (source.fd < 0) {
        std::memcpy(out, source.memory.data() + offset, count);
        return count;
    }
    size_t done = 0;
    while (done < count) {
        const int64_t got = read_at(source.fd, offset + done, out + done, count - done);
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

// Sized to the clamped count, then shrunk to what was actually read.
std::vector<uint8_t> bytes_at(const ByteSource& source, size_t offset, size_t count) {
    std::vector<uint8_t> bytes(std::min(count, offset < source.size ? source.size - offset : 0));
    bytes.resize(copy_bytes(source, offset, bytes.data(), bytes.size()));
    return bytes;
}

// A file window starts empty, so the first byte_at fills it.
ByteWindow open_window(const ByteSource& source) {
    ByteWindow window;
    window.source = &source;
    if (source.fd >= 0) window.buffer.resize(WINDOW_BYTES);
    else window.length = source.size;
    return window;
}

// -1 for an offset past the end or a failed read.
int byte_at(ByteWindow& window, size_t offset) {
    if (!contains(window, offset) && !move_window(window, offset)) return -1;
    return window_data(window)[offset - window.start];
}

size_t find_byte(ByteWindow& window, size_t offset, uint8_t value) {
    while (offset < window.source->size) {
        if (!contains(window, offset) && !move_window(window, offset)) break;
        const uint8_t* data = window_data(window);
        const size_t from = offset - window.start;
        const void* found = std::memchr(data + from, value, window.length - from);
        if (found) return window.start + size_t(static_cast<const uint8_t*>(found) - data);
        // Not found here: the search goes on from the first byte after this window. The source
        // size is returned when the byte never appears.
        offset = window.start + window.length;
    }
    return window.source->size;
}
