/*
 * Encodes a small real JPEG, PNG or bitmap with the fixture encoders, then overwrites only the
 * width and height in its header, so the file declares a size its pixel data does not match.
 */
#include "tests/pictures/declared_sizes.h"

#include <zlib.h>

#include "tests/pictures/fixtures.h"

namespace {

void put_be16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value >> 8);
    bytes[at + 1] = uint8_t(value);
}

void put_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    put_be16(bytes, at, value >> 16);
    put_be16(bytes, at + 2, value & 0xFFFF);
}

void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> 8 * i);
}

}  // namespace

std::vector<uint8_t> jpeg_declaring(int width, int height, bool progressive) {
    JpegOptions options;
    options.progressive = progressive;
    std::vector<uint8_t> jpeg = encode_jpeg(photo_like(48, 32, 24), options);
    const size_t frame = jpeg_frame_offset(jpeg);
    // The frame header's precision byte is followed by height and then width, two bytes each,
    // big-endian; the scans still hold a 48 x 32 picture.
    put_be16(jpeg, frame + 1, uint32_t(height));
    put_be16(jpeg, frame + 3, uint32_t(width));
    return jpeg;
}

std::vector<uint8_t> png_declaring(uint32_t width, uint32_t height, bool alpha, bool interlaced) {
    PngPicture picture;
    picture.width = 16;
    picture.height = 16;
    picture.color_type = alpha ? 6 : 2;
    picture.interlaced = interlaced;
    picture.samples.assign(size_t(16 * 16 * (alpha ? 4 : 3)), 0x80);
    std::vector<uint8_t> png = encode_png(picture);
    put_be32(png, 16, width);
    put_be32(png, 20, height);
    // The checksum covers the chunk type and its 13 data bytes (17 bytes from offset 12) and sits
    // right after them at 29; unless it is recomputed, a reader rejects the header before it looks
    // at the size.
    put_be32(png, 29, uint32_t(crc32(0, &png[12], 17)));
    return png;
}

std::vector<uint8_t> bmp_declaring(int32_t width, int32_t height, int bits) {
    std::vector<uint8_t> bmp = encode_bmp(photo_like(16, 16, 24), bits);
    put_le32(bmp, 18, uint32_t(width));
    put_le32(bmp, 22, uint32_t(height));
    return bmp;
}
