// libpng's push reader decodes: it hands over each row as soon as the data for
// it has arrived, so data that ends early simply leaves the later rows unset.
// Its errors return here through longjmp, so the function that calls setjmp
// keeps all its state in a record that outlives the jump.
#include "media/png/png_reader.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "media/colour/picture_colour.h"
#include "media/files/file_access.h"
#include "media/files/picture_limits.h"
#include "media/resampling/scaling.h"

namespace {

constexpr size_t FILE_PIECE_BYTES = 256 << 10;

struct PngDecoding {
    int target_width = 0;   // 0: keep the whole picture
    int target_height = 0;
    bool verify_checksums = true;  // behind the image data's start too
    bool accepted = false;  // signature and every chunk before the image data read
    bool finished = false;
    int width = 0;
    int height = 0;
    PictureColour colour;
    bool grey = false;
    bool has_cicp = false;               // a cICP chunk was met
    PictureColour cicp;
    std::optional<Image> image;          // the whole picture, when it is kept
    std::optional<Resampler> resampler;  // otherwise
    std::vector<uint8_t> file_piece;
};

// Chunks before the image data are always checked, so a damaged header fails
// the load; behind that point damage leaves black rows anyway, so the checks
// may be skipped there.
void relax_checksums_behind_header(png_structp png, const PngDecoding& d) {
    if (d.verify_checksums) return;
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
}

[[noreturn]] void return_to_reader(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void stay_silent(png_structp, png_const_charp) {}

bool keeps_alpha(png_structp png, png_infop info) {
    const int color_type = png_get_color_type(png, info);
    if (color_type & PNG_COLOR_MASK_ALPHA) return true;
    if (!png_get_valid(png, info, PNG_INFO_tRNS)) return false;
    return color_type == PNG_COLOR_TYPE_PALETTE ||
           (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8);
}

// Asks libpng for 8-bit RGB or RGBA rows; answers the depth they will have.
int request_rgb(png_structp png, png_infop info) {
    const int color_type = png_get_color_type(png, info);
    const bool alpha = keeps_alpha(png, info);
    png_set_strip_16(png);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (alpha && !(color_type & PNG_COLOR_MASK_ALPHA)) png_set_tRNS_to_alpha(png);
    if (!(color_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    return alpha ? 32 : 24;
}

bool resamples_as_it_reads(const PngDecoding& d, bool interlaced) {
    return d.target_width > 0 && !interlaced && (d.width != d.target_width || d.height != d.target_height);
}

// Unknown chunks come here: a cICP chunk is read, any other ancillary chunk
// dropped (libpng would otherwise keep them all), a critical one refused.
int on_unknown_chunk(png_structp png, png_unknown_chunkp chunk) {
    auto& d = *static_cast<PngDecoding*>(png_get_user_chunk_ptr(png));
    const bool critical = !(chunk->name[0] & 0x20);
    if (critical) return 0;
    if (std::memcmp(chunk->name, "cICP", 4) == 0 && chunk->size == 4 && !d.has_cicp) {
        d.has_cicp = true;
        d.cicp = colour_from_code_points(chunk->data[0], chunk->data[1]);
    }
    return 1;
}

// The colour chunks in their order of precedence: iCCP, sRGB, cICP, cHRM with
// gAMA, gAMA alone (with sRGB's primaries).
PictureColour colour_of(png_structp png, png_infop info, const PngDecoding& d) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_bytes = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_bytes) && profile)
        return colour_from_profile({profile, profile_bytes});
    if (png_get_valid(png, info, PNG_INFO_sRGB)) return PictureColour{};
    if (d.has_cicp) return d.cicp;
    double gamma = 0;
    if (!png_get_gAMA(png, info, &gamma) || !(gamma > 0.01 && gamma < 100)) return PictureColour{};
    PictureColour colour;
    colour.kind = ColourKind::PRIMARIES;
    colour.transfer = {TransferKind::GAMMA, 1 / gamma};
    Chromaticities& c = colour.primaries;
    if (png_get_valid(png, info, PNG_INFO_cHRM))
        png_get_cHRM(png, info, &c.white_x, &c.white_y, &c.red_x, &c.red_y, &c.green_x, &c.green_y, &c.blue_x, &c.blue_y);
    return colour;
}

void on_header(png_structp png, png_infop info) {
    auto& d = *static_cast<PngDecoding*>(png_get_progressive_ptr(png));
    d.width = int(png_get_image_width(png, info));
    d.height = int(png_get_image_height(png, info));
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const bool streamed = resamples_as_it_reads(d, interlaced);
    if (!picture_size_acceptable(d.width, d.height, streamed ? MAX_STREAMED_PIXELS : MAX_PICTURE_PIXELS))
        png_error(png, "picture too large");
    d.colour = colour_of(png, info, d);
    d.grey = !(png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR);
    const int depth = request_rgb(png, info);
    relax_checksums_behind_header(png, d);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != depth / 8 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected row format");
    if (streamed)
        d.resampler = make_resampler(d.width, d.height, depth, d.target_width, d.target_height);
    else
        d.image = make_blank_image(d.width, d.height, depth);
    if (!d.resampler && !d.image) png_error(png, "out of memory");
    d.accepted = true;
}

void on_row(png_structp png, png_bytep row, png_uint_32 y, int) {
    auto& d = *static_cast<PngDecoding*>(png_get_progressive_ptr(png));
    if (!row || int(y) >= d.height) return;
    if (d.resampler) add_source_row(*d.resampler, int(y), row);
    else png_progressive_combine_row(png, &d.image->pixels[row_bytes(*d.image) * y], row);
}

void on_end(png_structp png, png_infop) {
    static_cast<PngDecoding*>(png_get_progressive_ptr(png))->finished = true;
}

void feed_file(png_structp png, png_infop info, PngDecoding& d, int fd) {
    while (!d.finished) {
        const int64_t got = read_next(fd, d.file_piece.data(), d.file_piece.size());
        if (got <= 0) return;
        png_process_data(png, info, d.file_piece.data(), size_t(got));
    }
}

// True when a picture was made, whole or damaged.
bool decode(png_structp png, png_infop info, PngDecoding& d, const PngInput& input) {
    if (setjmp(png_jmpbuf(png))) return d.accepted;
    png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
    png_set_progressive_read_fn(png, &d, on_header, on_row, on_end);
    png_set_read_user_chunk_fn(png, &d, on_unknown_chunk);
    png_process_data(png, info, const_cast<png_bytep>(input.bytes.data()), input.bytes.size());
    if (input.fd >= 0) feed_file(png, info, d, input.fd);
    return d.accepted;
}

std::optional<PngLoad> run_reader(const PngInput& input, PngDecoding& d) {
    if (!has_png_signature(input.bytes)) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, return_to_reader, stay_silent);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    d.verify_checksums = input.verify_checksums;
    if (input.fd >= 0) d.file_piece.resize(FILE_PIECE_BYTES);
    const bool made = info && decode(png, info, d, input);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!made) return std::nullopt;
    PngLoad load{d.resampler ? finish_resampling(*d.resampler) : std::move(*d.image), d.width, d.height};
    convert_to_srgb(load.image, d.colour, d.grey);
    return load;
}

}  // namespace

bool has_png_signature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

std::optional<Image> read_png(std::span<const uint8_t> bytes) {
    PngDecoding d;
    auto load = run_reader({bytes, -1, true}, d);
    if (!load) return std::nullopt;
    return std::move(load->image);
}

std::optional<PngLoad> read_png_for(const PngInput& input, int target_width, int target_height) {
    PngDecoding d;
    d.target_width = target_width;
    d.target_height = target_height;
    return run_reader(input, d);
}
