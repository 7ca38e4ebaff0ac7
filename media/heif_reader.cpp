// libheif parses the container and decodes the primary picture with the HEVC
// or AV1 decoder it brings, applying the file's rotation, mirroring and crop.
// An opaque picture at least twice the target's size is taken in the decoder's
// own YCbCr or grey planes and averaged before it is turned into RGB (ycbcr_average.h);
// any other is converted by libheif to interleaved 8-bit RGB or RGBA. Sizes are
// checked on the handle, before anything is decoded; the library's own side
// limit is set to ours.
#include "media/heif_reader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "media/picture_limits.h"
#include "media/scaling.h"
#include "media/ycbcr_average.h"

namespace {

// The file-type box comes first: its size, "ftyp", the major brand, a minor
// version and the compatible brands.
constexpr size_t FILE_TYPE_BYTES = 16;
// Brands of still pictures and sequences coded with HEVC or AV1.
constexpr const char* HEIF_BRANDS[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                       "mif1", "msf1", "avif", "avis"};

bool is_heif_brand(const uint8_t* brand) {
    return std::any_of(std::begin(HEIF_BRANDS), std::end(HEIF_BRANDS),
                       [&](const char* known) { return std::memcmp(brand, known, 4) == 0; });
}

uint32_t big_endian_32(const uint8_t* at) { return uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]; }

struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(const heif_image* image) const { heif_image_release(image); }
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
    void operator()(heif_color_profile_nclx* profile) const { heif_nclx_color_profile_free(profile); }
};
template <typename T>
using Owned = std::unique_ptr<T, HeifFree>;

struct Decoded {
    Owned<const heif_image> image;
    const uint8_t* rows = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int depth = 24;
};

Owned<const heif_image_handle> primary_handle(heif_context* context, std::span<const uint8_t> bytes) {
    heif_context_set_maximum_image_size_limit(context, int(MAX_PICTURE_SIDE));
    if (heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr).code != heif_error_Ok)
        return nullptr;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok) return nullptr;
    return Owned<const heif_image_handle>(handle);
}

// Both the coded size and the upright one (a crop may make it smaller).
bool size_acceptable(const heif_image_handle* handle) {
    return picture_size_acceptable(heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle)) &&
           picture_size_acceptable(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

std::optional<Decoded> decode(const heif_image_handle* handle) {
    Owned<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options) return std::nullopt;
    options->convert_hdr_to_8bit = 1;
    Decoded d;
    d.depth = heif_image_handle_has_alpha_channel(handle) ? 32 : 24;
    heif_image* image = nullptr;
    const auto chroma = d.depth == 32 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (heif_decode_image(handle, &image, heif_colorspace_RGB, chroma, options.get()).code != heif_error_Ok)
        return std::nullopt;
    d.image.reset(image);
    d.width = heif_image_get_width(image, heif_channel_interleaved);
    d.height = heif_image_get_height(image, heif_channel_interleaved);
    d.rows = heif_image_get_plane_readonly(image, heif_channel_interleaved, &d.stride);
    if (!d.rows || heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved) != 8 ||
        !picture_size_acceptable(d.width, d.height) || d.stride < d.width * (d.depth / 8))
        return std::nullopt;
    return d;
}

struct Primary {
    Owned<heif_context> context;
    Owned<const heif_image_handle> handle;
};

std::optional<Primary> open_primary(std::span<const uint8_t> bytes) {
    if (!has_heif_start(bytes)) return std::nullopt;
    Owned<heif_context> context(heif_context_alloc());
    if (!context) return std::nullopt;
    auto handle = primary_handle(context.get(), bytes);
    if (!handle || !size_acceptable(handle.get())) return std::nullopt;
    return Primary{std::move(context), std::move(handle)};
}

// ---- the opaque picture averaged in YCbCr

// The 'meta' box among the top-level boxes, or an empty span.
std::span<const uint8_t> meta_box(std::span<const uint8_t> bytes) {
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint64_t size = big_endian_32(&bytes[at]);
        if (size < 8 || size > bytes.size() - at) return {};
        if (std::memcmp(&bytes[at + 4], "meta", 4) == 0) return bytes.subspan(at, size_t(size));
        at += size_t(size);
    }
    return {};
}

// The chroma layout of every coded picture's configuration ('hvcC', 'av1C') in
// the 'meta' box: 4:2:0 or grey when all agree, otherwise 4:4:4, which libheif
// reaches from any layout without discarding samples.
heif_chroma coded_chroma(std::span<const uint8_t> bytes) {
    const auto meta = meta_box(bytes);
    int grey = 0, halved = 0, other = 0;
    for (size_t at = 4; at + 7 <= meta.size(); ++at) {
        if (std::memcmp(&meta[at], "hvcC", 4) == 0 && at + 4 + 17 <= meta.size()) {
            const int format = meta[at + 4 + 16] & 3;  // chroma_format_idc
            (format == 0 ? grey : format == 1 ? halved : other) += 1;
        } else if (std::memcmp(&meta[at], "av1C", 4) == 0) {
            const uint8_t flags = meta[at + 4 + 2];  // monochrome, subsampling x and y
            const bool mono = flags & 0x10, both = (flags & 0x0C) == 0x0C;
            (mono ? grey : both ? halved : other) += 1;
        }
    }
    if (grey > 0 && halved == 0 && other == 0) return heif_chroma_monochrome;
    if (halved > 0 && grey == 0 && other == 0) return heif_chroma_420;
    return heif_chroma_444;
}

// The decoder's planes, transformed, in the layout they were coded in where
// that is 4:2:0 or grey, otherwise as 4:4:4.
Owned<const heif_image> decode_planes(const heif_image_handle* handle, heif_chroma chroma) {
    Owned<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options) return nullptr;
    heif_image* image = nullptr;
    const auto colourspace = chroma == heif_chroma_monochrome ? heif_colorspace_monochrome : heif_colorspace_YCbCr;
    if (heif_decode_image(handle, &image, colourspace, chroma, options.get()).code !=
        heif_error_Ok)
        return nullptr;
    return Owned<const heif_image>(image);
}

YcbcrPlane plane_of(const heif_image* image, heif_channel channel) {
    YcbcrPlane plane;
    if (!heif_image_has_channel(image, channel)) return plane;
    plane.samples = heif_image_get_plane_readonly(image, channel, &plane.stride);
    plane.width = heif_image_get_width(image, channel);
    plane.height = heif_image_get_height(image, channel);
    return plane;
}

// The matrix and range the picture was coded with, from the decoded picture or
// else the file; without a profile, libheif's own default (BT.601, full range).
bool read_matrix(const heif_image_handle* handle, const heif_image* image, YcbcrPicture& picture) {
    heif_color_profile_nclx* profile = nullptr;
    if (heif_image_get_nclx_color_profile(image, &profile).code != heif_error_Ok || !profile)
        if (heif_image_handle_get_nclx_color_profile(handle, &profile).code != heif_error_Ok || !profile) return true;
    Owned<heif_color_profile_nclx> owned(profile);
    picture.full_range = profile->full_range_flag != 0;
    return ycbcr_weights(int(profile->matrix_coefficients), picture.kr, picture.kb);
}

bool plane_fits(const YcbcrPlane& plane, int bits) {
    return plane.samples && plane.width > 0 && plane.height > 0 && plane.stride >= plane.width * (bits > 8 ? 2 : 1);
}

// The planes as a YcbcrPicture, when they are a layout the averaging reads.
std::optional<YcbcrPicture> ycbcr_picture(const heif_image_handle* handle, const heif_image* image) {
    const auto colourspace = heif_image_get_colorspace(image);
    const bool grey = colourspace == heif_colorspace_monochrome;
    const auto chroma = heif_image_get_chroma_format(image);
    if (!grey && !(colourspace == heif_colorspace_YCbCr && (chroma == heif_chroma_420 || chroma == heif_chroma_444)))
        return std::nullopt;
    YcbcrPicture picture;
    picture.bits = heif_image_get_bits_per_pixel_range(image, heif_channel_Y);
    picture.luma = plane_of(image, heif_channel_Y);
    if (!grey) picture.blue = plane_of(image, heif_channel_Cb), picture.red = plane_of(image, heif_channel_Cr);
    if (picture.bits < 8 || picture.bits > 16 || !plane_fits(picture.luma, picture.bits)) return std::nullopt;
    if (!grey && (!plane_fits(picture.blue, picture.bits) || !plane_fits(picture.red, picture.bits))) return std::nullopt;
    if (!read_matrix(handle, image, picture)) return std::nullopt;
    return picture;
}

bool averages_planes(const heif_image_handle* handle, int target_width, int target_height) {
    return !heif_image_handle_has_alpha_channel(handle) && heif_image_handle_get_width(handle) >= 2 * target_width &&
           heif_image_handle_get_height(handle) >= 2 * target_height;
}

std::optional<HeifPicture> averaged_from_planes(const heif_image_handle* handle, heif_chroma chroma, int target_width,
                                                int target_height) {
    const auto image = decode_planes(handle, chroma);
    if (!image) return std::nullopt;
    const auto picture = ycbcr_picture(handle, image.get());
    if (!picture || !picture_size_acceptable(picture->luma.width, picture->luma.height)) return std::nullopt;
    return HeifPicture{average_ycbcr_to_rgb(*picture, target_width, target_height), picture->luma.width,
                       picture->luma.height};
}

std::optional<Image> copy_whole(const Decoded& d) {
    auto image = make_blank_image(d.width, d.height, d.depth);
    if (!image) return std::nullopt;
    for (int y = 0; y < d.height; ++y)
        std::memcpy(&image->pixels[row_bytes(*image) * y], d.rows + size_t(d.stride) * y, row_bytes(*image));
    return image;
}

Image resampled(const Decoded& d, int target_width, int target_height) {
    Resampler resampler = make_resampler(d.width, d.height, d.depth, target_width, target_height);
    for (int y = 0; y < d.height; ++y) add_source_row(resampler, y, d.rows + size_t(d.stride) * y);
    return finish_resampling(resampler);
}

}  // namespace

bool has_heif_start(std::span<const uint8_t> bytes) {
    if (bytes.size() < FILE_TYPE_BYTES || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) return false;
    const size_t box_end = std::min<size_t>(big_endian_32(bytes.data()), bytes.size());
    if (is_heif_brand(bytes.data() + 8)) return true;
    for (size_t at = FILE_TYPE_BYTES; at + 4 <= box_end; at += 4)
        if (is_heif_brand(bytes.data() + at)) return true;
    return false;
}

std::optional<Image> read_heif(std::span<const uint8_t> bytes) {
    const auto primary = open_primary(bytes);
    if (!primary) return std::nullopt;
    const auto decoded = decode(primary->handle.get());
    if (!decoded) return std::nullopt;
    return copy_whole(*decoded);
}

std::optional<HeifPicture> read_heif_for(std::span<const uint8_t> bytes, int target_width, int target_height) {
    const auto primary = open_primary(bytes);
    if (!primary) return std::nullopt;
    const heif_image_handle* handle = primary->handle.get();
    if (averages_planes(handle, target_width, target_height))
        if (auto picture = averaged_from_planes(handle, coded_chroma(bytes), target_width, target_height))
            return picture;
    const auto decoded = decode(handle);
    if (!decoded) return std::nullopt;
    auto image = decoded->width == target_width && decoded->height == target_height
                     ? copy_whole(*decoded)
                     : std::optional<Image>(resampled(*decoded, target_width, target_height));
    if (!image) return std::nullopt;
    return HeifPicture{std::move(*image), decoded->width, decoded->height};
}
