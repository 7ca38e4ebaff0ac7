/*
 * Makes test pictures and turns them into file bytes: photo_like and solid fill Images, and the
 * encoders write them as JPEG through libjpeg, PNG through libpng, WebP through libwebp, or a
 * bitmap laid out by hand. jpeg_frame_offset finds the frame header in encoded JPEG bytes so that
 * callers can patch it. scratch_folder, write_file and the UTF-8 path helpers share one temporary
 * root per test program, and each call gets a fresh numbered folder under it.
 * expect_top_rows_then_black checks pictures that were decoded only in part.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

Image photo_like(int width, int height, int depth, uint32_t seed) {
    auto image = *make_blank_image(width, height, depth);
    // A fixed seed gives the same noise on every run, so a picture made twice with one seed is
    // identical.
    std::mt19937 noise(seed);
    const int channels = channels_of(image);
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel is a gradient, for example red at x = 24 of width 48 is 255 * 24 / 48 =
            // 127. The fourth entry runs from 128 upward and is used only when the image has four
            // channels. Noise of -20 to +20 is added, and the clamp keeps the edges inside 0..255.
            const int base[4] = {255 * x / width, 255 * y / height, 255 * (x + y) / (width + height), 128 + 100 * x / width};
            for (int c = 0; c < channels; ++c)
                image.pixels[at++] = uint8_t(std::clamp(base[c] + int(noise() % 41) - 20, 0, 255));
        }
    }
    return image;
}

Image solid(int width, int height, int depth, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto image = *make_blank_image(width, height, depth);
    const uint8_t colour[4] = {r, g, b, a};
    // The colour is indexed modulo the channel count, so at three channels the alpha byte is never
    // written.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = colour[i % channels_of(image)];
    return image;
}

namespace {

// A big-endian directory with one entry: tag 0x0112, type 3 (SHORT), count 1, and the orientation
// in the low byte of its value's first two bytes. The last four zero bytes end the chain of
// directories.
std::vector<uint8_t> exif_block(int orientation) {
    // "Exif\0\0", big-endian TIFF header, one directory holding one entry.
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, uint8_t(orientation), 0, 0,
                                 0, 0, 0, 0};
    return exif;
}

// jpeg_mem_dest grows its own buffer with malloc and reports it here, which is why take frees it
// with free after copying it out.
struct JpegSink {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

std::vector<uint8_t> take(JpegSink& sink) {
    std::vector<uint8_t> bytes(sink.buffer, sink.buffer + sink.size);
    free(sink.buffer);
    return bytes;
}

}  // namespace

// libjpeg needs this order: the colour space is set before jpeg_set_defaults reads it, markers go
// after jpeg_start_compress and before any scanline, and quality and progression are set between
// the two.
std::vector<uint8_t> encode_jpeg(const Image& image, const JpegOptions& options) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    JpegSink sink;
    jpeg_mem_dest(&info, &sink.buffer, &sink.size);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = options.grey ? 1 : 3;
    info.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    // The defaults sample component 0 at 2 x 2. A vertical factor of 1 leaves only horizontal
    // halving of chroma, which is 4:2:2.
    if (options.chroma_422) info.comp_info[0].v_samp_factor = 1;
    if (options.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (options.orientation) {
        const auto exif = exif_block(options.orientation);
        // APP0 + 1 is the APP1 marker, where Exif is kept.
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    }
    std::vector<uint8_t> row(size_t(image.width) * 3);
    const int channels = channels_of(image);
    while (info.next_scanline < info.image_height) {
        const uint8_t* pixel = &image.pixels[row_bytes(image) * info.next_scanline];
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < info.input_components; ++c) row[x * info.input_components + c] = pixel[x * channels + c];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return take(sink);
}

// Every pixel gets the same four inks, so one row is filled once and written for every scanline.
// In inverted mode the stored values are 255 - ink, so ink 0 is stored as 255. They are
// transformed to YCCK and an Adobe marker is written.
std::vector<uint8_t> encode_cmyk_jpeg(int width, int height, const uint8_t cmyk[4], bool inverted) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    JpegSink sink;
    jpeg_mem_dest(&info, &sink.buffer, &sink.size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, inverted ? JCS_YCCK : JCS_CMYK);
    info.write_Adobe_marker = inverted;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 4);
    for (size_t i = 0; i < row.size(); ++i) row[i] = inverted ? 255 - cmyk[i % 4] : cmyk[i % 4];
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return take(sink);
}

size_t jpeg_frame_offset(const std::vector<uint8_t>& jpeg) {
    // The walk starts after the two-byte start-of-image marker. Each segment's length counts its
    // own two length bytes, so a segment at 2 with length 16 puts the next marker at 20. The
    // function throws on a byte that is not 0xFF, and when the data ends before a frame is found.
    for (size_t i = 2; i + 1 < jpeg.size();) {
        if (jpeg[i] != 0xFF) throw std::runtime_error("not a marker");
        const uint8_t marker = jpeg[i + 1];
        // C0 is the baseline frame and C2 the progressive one. Adding 4 skips the marker and its
        // length and lands on the precision byte.
        if (marker == 0xC0 || marker == 0xC2) return i + 4;
        i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    throw std::runtime_error("no frame");
}

namespace {

int samples_per_pixel(int color_type) {
    switch (color_type) {
        case PNG_COLOR_TYPE_GRAY: case PNG_COLOR_TYPE_PALETTE: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        // Types not listed, such as RGB with alpha, fall to four samples.
        default: return 4;
    }
}

// Samples are packed most significant bits first into a zeroed row, which is why OR is enough. At
// depth 2, sample 3 starts at bit 6 and is shifted by 8 - 2 - 6 = 0. Five samples at depth 1 round
// up to (5 + 7) / 8 = 1 byte. At depth 16 each sample is written high byte first.
std::vector<uint8_t> packed_row(const PngPicture& p, int y) {
    const int per_row = p.width * samples_per_pixel(p.color_type);
    std::vector<uint8_t> row((size_t(per_row) * p.bit_depth + 7) / 8);
    for (int i = 0; i < per_row; ++i) {
        const uint16_t sample = p.samples[size_t(y) * per_row + i];
        if (p.bit_depth == 16) {
            row[2 * i] = uint8_t(sample >> 8);
            row[2 * i + 1] = uint8_t(sample);
        } else {
            const int bit = i * p.bit_depth;
            row[bit / 8] |= uint8_t(sample << (8 - p.bit_depth - bit % 8));
        }
    }
    return row;
}

// libpng's write callback appends each block it emits to the vector that png_set_write_fn
// registered. No flush function is given.
void append_to(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<uint8_t> encode_png(const PngPicture& p) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_to, nullptr);
    png_set_IHDR(png, info, p.width, p.height, p.bit_depth, p.color_type,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // A trailing incomplete triple is dropped.
    for (size_t i = 0; i + 2 < p.palette.size(); i += 3) palette.push_back({p.palette[i], p.palette[i + 1], p.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // The fields are the palette index (unused), red, green, blue and grey. transparent[0] serves
    // as grey and as red, so one array covers both colour types.
    png_color_16 colour{0, p.transparent[0], p.transparent[1], p.transparent[2], p.transparent[0]};
    // Palette alpha takes precedence; a colour key is written only when there is none.
    if (!p.palette_alpha.empty())
        png_set_tRNS(png, info, p.palette_alpha.data(), int(p.palette_alpha.size()), nullptr);
    else if (p.grey_or_rgb_transparent)
        png_set_tRNS(png, info, nullptr, 0, &colour);
    png_write_info(png, info);
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    // Every row is packed before any pointer is taken, and the rows stay alive until
    // png_write_image has read them.
    for (int y = 0; y < p.height; ++y) rows.push_back(packed_row(p, y));
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encode_png(const Image& image) {
    PngPicture p;
    p.width = image.width;
    p.height = image.height;
    // Depth 32 becomes RGB with alpha and anything else becomes RGB, at the default 8 bits with
    // the pixel bytes copied as samples.
    p.color_type = image.depth == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    p.samples.assign(image.pixels.begin(), image.pixels.end());
    return encode_png(p);
}

std::vector<uint8_t> encode_webp(const Image& image, bool lossless, int quality) {
    uint8_t* out = nullptr;
    const int stride = int(row_bytes(image));
    const uint8_t* pixels = image.pixels.data();
    size_t size = 0;
    if (image.depth == 32)
        size = lossless ? WebPEncodeLosslessRGBA(pixels, image.width, image.height, stride, &out)
                        : WebPEncodeRGBA(pixels, image.width, image.height, stride, float(quality), &out);
    else
        size = lossless ? WebPEncodeLosslessRGB(pixels, image.width, image.height, stride, &out)
                        : WebPEncodeRGB(pixels, image.width, image.height, stride, float(quality), &out);
    // libwebp returns a size of 0 on failure. Otherwise the output it allocated is copied out and
    // released with WebPFree.
    if (size == 0) throw std::runtime_error("WebP encoding failed");
    std::vector<uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

std::vector<uint8_t> encode_bmp(const Image& rgb, int bits, uint8_t fourth_byte) {
    const int bytes_per_pixel = bits / 8;
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 5 at 24 bits needs 15 bytes,
    // which rounds up to 16.
    const size_t stride = (size_t(rgb.width) * bytes_per_pixel + 3) & ~size_t(3);
    const uint32_t data_size = uint32_t(stride * rgb.height);
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Fields not set here
    // stay zero, including the compression field, which means uncompressed.
    std::vector<uint8_t> out(54 + data_size);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> 8 * i); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(rgb.width));
    put32(22, uint32_t(rgb.height));
    // This is the plane count, which must be 1, and the bit count follows.
    out[26] = 1;
    out[28] = uint8_t(bits);
    put32(34, data_size);
    for (int y = 0; y < rgb.height; ++y) {
        // Rows are stored bottom-up, so picture row 0 goes to the last row in the file.
        uint8_t* row = &out[54 + stride * (rgb.height - 1 - y)];
        for (int x = 0; x < rgb.width; ++x) {
            const uint8_t* pixel = &rgb.pixels[(size_t(y) * rgb.width + x) * channels_of(rgb)];
            uint8_t* to = row + size_t(x) * bytes_per_pixel;
            // Pixels are stored blue, green, red. The source may have three or four channels
            // because the read steps by channels_of.
            to[0] = pixel[2];
            to[1] = pixel[1];
            to[2] = pixel[0];
            if (bits == 32) to[3] = fourth_byte;
        }
    }
    return out;
}

namespace {

// A random number in the folder name keeps separate runs apart. The destructor removes everything
// and passes an error_code, so a failed removal does not throw while the program ends.
struct ScratchRoot {
    std::filesystem::path path;
    ScratchRoot() {
        const auto unique = std::random_device{}();
        path = std::filesystem::temp_directory_path() / ("tessaroo-pictures-" + std::to_string(unique));
        std::filesystem::create_directories(path);
    }
    ~ScratchRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

int folders_made = 0;

}  // namespace

std::string scratch_folder() {
    // The root is made on the first call and removed at program exit. Each call adds a subfolder
    // numbered 1, 2, 3 and so on, so tests that reuse a file name do not collide.
    static ScratchRoot root;
    const auto folder = root.path / std::to_string(++folders_made);
    std::filesystem::create_directories(folder);
    return utf8_of(folder);
}

// Paths are handed around as UTF-8, as the file chooser gives them; on Windows
// the narrow file calls would read them in the ANSI code page instead.
std::string utf8_of(const std::filesystem::path& path) {
    // The UTF-8 bytes are copied one for one into a plain string.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The string's bytes are read as UTF-8, which reverses utf8_of.
std::filesystem::path path_of(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratch_folder() + "/" + name;
    // Binary mode keeps line ends and 0x1A bytes unchanged. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is returned.
    std::ofstream(path_of(path), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Rows [0, k) as the picture, rows [k, height) black, for some k inside.
void expect_top_rows_then_black(const Image& got, const Image& whole) {
    ASSERT_EQ(got.width, whole.width);
    ASSERT_EQ(got.height, whole.height);
    const size_t stride = row_bytes(got);
    // good counts the leading rows that equal the whole picture's. If rows 0 to 3 of 10 match,
    // good is 4, and rows 4 to 9 must then be all zero. A good of 0 or of the full height fails.
    int good = 0;
    while (good < got.height && std::equal(&got.pixels[stride * good], &got.pixels[stride * (good + 1)], &whole.pixels[stride * good]))
        ++good;
    EXPECT_GT(good, 0);
    EXPECT_LT(good, got.height);
    for (int y = good; y < got.height; ++y)
        ASSERT_TRUE(std::all_of(&got.pixels[stride * y], &got.pixels[stride * (y + 1)], [](uint8_t v) { return v == 0; }))
            << "row " << y;
}

