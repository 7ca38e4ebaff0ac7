// The file layer under the picture readers, on every system the game is built
// for: bytes come back exactly, names in any script open, sizes past 4 GiB are
// seen whole, and a read at an offset does not disturb the reading in order.
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.h"
#include "media/files/file_access.h"
#include "media/files/picture_file.h"
#include "media/files/picture_limits.h"
#include "media/pictures.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::vector<uint8_t> every_byte_value() {
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 3; ++round)
        for (int value = 0; value < 256; ++value) bytes.push_back(uint8_t(value));
    const std::string line_ends = "\r\n\n\r\x1a\r\n";  // what a text-mode read would change or stop at
    bytes.insert(bytes.begin() + 10, line_ends.begin(), line_ends.end());
    return bytes;
}

// A file of `size` bytes that takes no room on disk.
std::string sparse_file(const std::string& name, int64_t size) {
    const std::string path = write_file(name, {0xFF, 0xD8});
#ifdef _WIN32
    const HANDLE file = CreateFileW(path_of(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
#else
    EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
#endif
    return path;
}

TEST(FileAccess, BytesComeBackExactly) {
    const auto bytes = every_byte_value();
    EXPECT_EQ(read_picture_file(write_file("bytes.png", bytes)), bytes);
}

TEST(FileAccess, NamesInAnyScriptOpen) {
    const auto picture = encode_png(photo_like(40, 30, 24));
    for (const char* name : {"Ölgemälde.png", "写真 2026.png", "фото.png", "café ☕.png"}) {
        SCOPED_TRACE(name);
        const std::string path = write_file(name, picture);
        ASSERT_TRUE(std::filesystem::exists(path_of(path)));
        EXPECT_EQ(read_picture_file(path), picture);
        EXPECT_TRUE(load_picture_file(path));
    }
}

TEST(FileAccess, SizesPastFourGibibytesAreSeenWhole) {
    // 4 GiB + 2 bytes: cut to 32 bits it would look like a 2-byte file.
    const int64_t size = (int64_t(1) << 32) + 2;
    const std::string path = sparse_file("huge.jpg", size);
    const auto file = open_regular_file(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, size);
    uint8_t last[4] = {};
    EXPECT_EQ(read_at(file->fd, uint64_t(size) - 1, last, sizeof last), 1);
    close_file(file->fd);
    EXPECT_FALSE(open_picture_file(path)) << "larger than MAX_PICTURE_FILE_BYTES";
}

TEST(FileAccess, ReadAtLeavesTheReadingInOrderAlone) {
    const auto bytes = every_byte_value();
    const auto file = open_regular_file(write_file("order.bin", bytes));
    ASSERT_TRUE(file);
    uint8_t piece[8];
    ASSERT_EQ(read_next(file->fd, piece, 4), 4);
    ASSERT_EQ(read_at(file->fd, 500, piece, sizeof piece), 8);
    EXPECT_EQ(piece[0], bytes[500]);
    ASSERT_EQ(read_next(file->fd, piece, 4), 4);
    EXPECT_EQ(std::vector<uint8_t>(piece, piece + 4), std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8));
    EXPECT_EQ(read_at(file->fd, bytes.size(), piece, sizeof piece), 0) << "past the end";
    close_file(file->fd);
}

TEST(FileAccess, OnlyRegularFilesOpen) {
    EXPECT_FALSE(open_regular_file(scratch_folder())) << "a folder";
    EXPECT_FALSE(open_regular_file(scratch_folder() + "/missing.png"));
#ifdef _WIN32
    EXPECT_FALSE(open_regular_file("NUL")) << "a device";
#else
    EXPECT_FALSE(open_regular_file("/dev/null")) << "a device";
#endif
}

}  // namespace
