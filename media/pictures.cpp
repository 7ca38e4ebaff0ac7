// The working picture: decoded from the built-in block or the player's file,
// recognised by content, and scaled to the board's size in device pixels at
// picture_scale() (400 x 300 at scale 1, 800 x 600 at scale 2). The player's picture
// is reduced while it is decoded where the format allows it: JPEG through the
// decoder's DCT scaling, PNG and plain bitmaps by resampling each row as it
// arrives, WebP through the library's scaled decoding, HEIF by resampling the
// decoder's rows. Large files are read in pieces, never whole, except WebP and
// HEIF files, whose libraries take the whole file from memory.
#include "media/pictures.h"

#include "media/assets/assets.h"
#include "media/bitmap/bitmap_rows.h"
#include "media/files/picture_file.h"
#include "media/files/picture_limits.h"
#include "media/heif/heif_reader.h"
#include "media/jpeg/jpeg_reader.h"
#include "media/png/png_reader.h"
#include "media/resampling/scaling.h"
#include "media/webp/webp_reader.h"
#include "rules/board.h"

namespace {

// Enough to tell the formats apart and to hold a PNG's first chunks.
constexpr size_t FIRST_BYTES = 64 << 10;

PictureSize loaded_size;

struct DeviceSize {
    int width = 0;
    int height = 0;
};

DeviceSize device_size(int logical_width, int logical_height, Scale scale) {
    return {to_device(logical_width, scale), to_device(logical_height, scale)};
}

bool has_jpeg_start(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

bool has_bitmap_start(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

struct LoadedPicture {
    Image image;
    PictureSize size;  // before any reduction
};

// The rest of the file after its first bytes, appended to them.
bool read_rest(const PictureFile& file, std::vector<uint8_t>& bytes) {
    if (file.size > MAX_WHOLE_FILE_BYTES) return false;
    auto rest = read_picture_bytes(file, size_t(file.size) - bytes.size());
    if (!rest) return false;
    bytes.insert(bytes.end(), rest->begin(), rest->end());
    return true;
}

std::optional<LoadedPicture> whole(std::optional<Image> image) {
    if (!image) return std::nullopt;
    const PictureSize size{image->width, image->height};
    return LoadedPicture{std::move(*image), size};
}

std::optional<LoadedPicture> load_bitmap(const PictureFile& file, std::vector<uint8_t>& bytes, DeviceSize target) {
    if (auto plain = read_plain_bitmap_for(bytes_in_file(file.fd, size_t(file.size)), target.width, target.height))
        return LoadedPicture{std::move(plain->image), {plain->width, plain->height}};
    if (!read_rest(file, bytes)) return std::nullopt;
    return whole(read_bitmap(bytes));
}

// The formats read from the whole file in memory, after the three older ones.
std::optional<LoadedPicture> load_whole_file(const PictureFile& file, std::vector<uint8_t>& bytes, DeviceSize target) {
    const bool webp = has_webp_start(bytes);
    if (!webp && !has_heif_start(bytes)) return std::nullopt;
    if (!read_rest(file, bytes)) return std::nullopt;
    if (webp) {
        auto picture = read_webp_for(bytes, target.width, target.height);
        if (!picture) return std::nullopt;
        return LoadedPicture{std::move(picture->image), {picture->width, picture->height}};
    }
    auto picture = read_heif_for(bytes, target.width, target.height);
    if (!picture) return std::nullopt;
    return LoadedPicture{std::move(picture->image), {picture->width, picture->height}};
}

std::optional<LoadedPicture> load_open_file(const PictureFile& file, DeviceSize target) {
    auto bytes = read_picture_bytes(file, FIRST_BYTES);
    if (!bytes || bytes->empty()) return std::nullopt;
    if (has_bitmap_start(*bytes)) return load_bitmap(file, *bytes, target);
    if (has_jpeg_start(*bytes)) {
        auto jpeg = read_jpeg_for(bytes_in_file(file.fd, size_t(file.size)), target.width, target.height);
        if (!jpeg) return std::nullopt;
        return LoadedPicture{std::move(jpeg->image), {jpeg->width, jpeg->height}};
    }
    if (!has_png_signature(*bytes)) return load_whole_file(file, *bytes, target);
    auto png = read_png_for({*bytes, file.fd}, target.width, target.height);
    if (!png) return std::nullopt;
    return LoadedPicture{std::move(png->image), {png->width, png->height}};
}

bool put_working_picture(std::optional<Image> picture) {
    if (!picture) return false;
    put_image(WORKING_PICTURE, std::move(*picture));
    return true;
}

}  // namespace

// libjpeg, libpng and libwebp keep no process-wide state, libheif registers its
// built-in decoders on first use, and the bitmap reader is the platform's own,
// so there is nothing to prepare before the first picture.
void init_picture_readers() {}

std::optional<Image> decode_picture(std::span<const uint8_t> bytes) {
    if (auto bitmap = read_bitmap(bytes)) return bitmap;
    if (has_jpeg_start(bytes)) return read_jpeg(bytes);
    if (has_png_signature(bytes)) return read_png(bytes);
    if (has_webp_start(bytes)) return read_webp(bytes);
    if (has_heif_start(bytes)) return read_heif(bytes);
    return std::nullopt;
}

// Above scale 1 the drawing made at twice the size is the sharper source; at
// any scale but 2 it is averaged to the device size.
std::optional<Image> decode_builtin_picture(const ByteBlock& drawing, const ByteBlock& drawing_twice) {
    const Scale scale = picture_scale();
    if (is_unscaled(scale)) return decode_picture(drawing.bytes());
    auto twice = decode_picture(drawing_twice.bytes());
    if (!twice) return std::nullopt;
    const Scale doubled = make_scale(2, 1);
    const DeviceSize target = device_size(to_logical(twice->width, doubled), to_logical(twice->height, doubled), scale);
    if (twice->width != target.width || twice->height != target.height)
        twice = resample_picture(*twice, target.width, target.height);
    twice->scale = scale;
    return twice;
}

bool load_builtin_picture() {
    return put_working_picture(decode_builtin_picture(BuiltinPicture, BuiltinPictureTwice));
}

// The picture is reduced towards the board's size at the scale the screen shows
// it, and carries that scale from here on.
bool load_picture_file(const std::string& path) {
    auto file = open_picture_file(path);
    if (!file) return false;
    const Scale scale = picture_scale();
    auto picture = load_open_file(*file, device_size(PICTURE_WIDTH, PICTURE_HEIGHT, scale));
    close_picture_file(*file);
    if (!picture) return false;
    loaded_size = picture->size;
    picture->image.scale = scale;
    return put_working_picture(std::move(picture->image));
}

PictureSize loaded_picture_size() { return loaded_size; }

void scale_working_picture() {
    const auto picture = image_at(WORKING_PICTURE);
    if (!picture) return;
    const DeviceSize target = device_size(PICTURE_WIDTH, PICTURE_HEIGHT, picture->scale);
    if (picture->width == target.width && picture->height == target.height) return;
    Image scaled = resample_picture(*picture, target.width, target.height);
    scaled.scale = picture->scale;
    put_image(WORKING_PICTURE, std::move(scaled));
}
