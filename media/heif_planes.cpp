// The planes come in the layout they were coded in where that is 4:2:0 or
// grey, which libheif hands over without converting; any other layout is asked
// for as 4:4:4, which libheif reaches without discarding samples. The matrix and
// range come from the picture's colour profile.
#include "media/heif_planes.h"

#include <cstring>

#include "media/heif_owned.h"
#include "media/picture_limits.h"
#include "media/ycbcr_average.h"

namespace {

uint32_t big_endian_32(const uint8_t* at) { return uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]; }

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
    if (heif_decode_image(handle, &image, colourspace, chroma, options.get()).code != heif_error_Ok) return nullptr;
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

}  // namespace

std::optional<HeifPicture> heif_planes_averaged(std::span<const uint8_t> bytes, const heif_image_handle* handle,
                                                int target_width, int target_height) {
    const auto image = decode_planes(handle, coded_chroma(bytes));
    if (!image) return std::nullopt;
    const auto picture = ycbcr_picture(handle, image.get());
    if (!picture || !picture_size_acceptable(picture->luma.width, picture->luma.height)) return std::nullopt;
    return HeifPicture{average_ycbcr_to_rgb(*picture, target_width, target_height), picture->luma.width,
                       picture->luma.height};
}

