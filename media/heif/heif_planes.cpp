// Which side converts what. libheif 1.15, asked for YCbCr planes, converts the
// decoder's YCbCr to RGB with the file's matrix and range and then back to
// YCbCr with BT.601 in full range, and says nothing of it: its answer carries no
// colour profile. So colour pictures are asked for as RGB planes, the one
// conversion libheif always makes (in heif_context.cc, decode_image_planar):
//   - libheif: YCbCr to RGB with the matrix of the file's colour box, else of
//     the coded stream (BT.709, BT.601, BT.2020, FCC, SMPTE 240M by their luma
//     weights; unspecified and unknown ones as BT.601), chroma upsampled by
//     repeating samples, at the coded depth. Limited range it expands by 256/219
//     (luma) and 256/224 (chroma) at every depth, that is to 0..2^bits instead of
//     0..2^bits - 1: when the file's colour box says limited range, those planes
//     are read here with a span of 2^bits. A range said only in the coded
//     stream is not known here; libheif's expansion stands (a level at most).
//   - libheif hands over untouched: grey planes (monochrome asked for and coded),
//     alpha planes, and colour planes whose box says identity in full range.
//   - here: every depth to 8 bits, rounded; the range of grey and of alpha
//     (limited range expanded, as the AV1 image format's rules say for alpha);
//     identity in limited range (see hand_identity_planes_over), luma's range
//     for all three, as the AV1 image format's reference decoder reads it.
#include "media/heif/heif_planes.h"

#include <cstring>

#include "media/files/picture_limits.h"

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

// True when every coded picture's configuration ('hvcC', 'av1C') in the 'meta'
// box says grey (monochrome).
bool coded_grey(std::span<const uint8_t> bytes) {
    const auto meta = meta_box(bytes);
    int grey = 0, colour = 0;
    for (size_t at = 4; at + 7 <= meta.size(); ++at) {
        if (std::memcmp(&meta[at], "hvcC", 4) == 0 && at + 4 + 17 <= meta.size())
            ((meta[at + 4 + 16] & 3) == 0 ? grey : colour) += 1;  // chroma_format_idc
        else if (std::memcmp(&meta[at], "av1C", 4) == 0)
            ((meta[at + 4 + 2] & 0x10) ? grey : colour) += 1;  // mono_chrome
    }
    return grey > 0 && colour == 0;
}

SamplePlane plane_of(const heif_image* image, heif_channel channel, int width, int height, bool& fits) {
    SamplePlane plane;
    if (!heif_image_has_channel(image, channel)) return fits = false, plane;
    plane.samples = heif_image_get_plane_readonly(image, channel, &plane.stride);
    plane.bits = heif_image_get_bits_per_pixel_range(image, channel);
    fits = fits && plane.samples && plane.bits >= 8 && plane.bits <= 16 &&
           heif_image_get_width(image, channel) == width && heif_image_get_height(image, channel) == height &&
           plane.stride >= width * (plane.bits > 8 ? 2 : 1);
    return plane;
}

Owned<const heif_image> decode(const heif_image_handle* handle, heif_colorspace colourspace, heif_chroma chroma) {
    Owned<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options) return nullptr;
    options->convert_hdr_to_8bit = 0;
    heif_image* image = nullptr;
    if (heif_decode_image(handle, &image, colourspace, chroma, options.get()).code != heif_error_Ok) return nullptr;
    return Owned<const heif_image>(image);
}

// A colour profile from libheif, owned. libheif hands one over even along with
// an error (a value it does not know), and that one counts as none.
Owned<heif_color_profile_nclx> profile_of(heif_error error, heif_color_profile_nclx* profile) {
    Owned<heif_color_profile_nclx> owned(profile);
    if (error.code != heif_error_Ok) owned.reset();
    return owned;
}

// The primary picture's colour box says identity (GBR).
bool identity_matrix(const heif_image_handle* handle) {
    const auto profile = file_profile(handle);
    return profile && profile->matrix_coefficients == heif_matrix_coefficients_RGB_GBR;
}

// The colour box of the decoded picture (for grey, which libheif leaves
// unconverted: the file's box, or else the coded stream's), or else of the file.
bool limited_range(const heif_image_handle* handle, const heif_image* image) {
    Owned<heif_color_profile_nclx> profile;
    if (image) {
        heif_color_profile_nclx* decoded = nullptr;
        const heif_error error = heif_image_get_nclx_color_profile(image, &decoded);
        profile = profile_of(error, decoded);
    }
    if (!profile) profile = file_profile(handle);
    return profile && profile->full_range_flag == 0;
}

// The range the alpha plane was coded in: its own picture's colour box, or its
// coded stream's, learnt by decoding the alpha picture on its own.
bool alpha_limited(const heif_image_handle* handle) {
    const int count = heif_image_handle_get_number_of_auxiliary_images(handle, 0);
    if (count <= 0 || count > 64) return false;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_auxiliary_image_IDs(handle, 0, ids.data(), count);
    for (heif_item_id id : ids) {
        heif_image_handle* found = nullptr;
        if (heif_image_handle_get_auxiliary_image_handle(handle, id, &found).code != heif_error_Ok) continue;
        Owned<const heif_image_handle> aux(found);
        const char* type = nullptr;
        if (heif_image_handle_get_auxiliary_type(aux.get(), &type).code != heif_error_Ok || !type) continue;
        const bool alpha = std::strcmp(type, "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha") == 0 ||
                           std::strcmp(type, "urn:mpeg:hevc:2015:auxid:1") == 0;
        heif_image_handle_free_auxiliary_types(aux.get(), &type);
        if (!alpha) continue;
        const auto image = decode(aux.get(), heif_colorspace_monochrome, heif_chroma_monochrome);
        return limited_range(aux.get(), image.get());
    }
    return false;
}

// 'colr', 'nclx', primaries, transfer, matrix (2 bytes each), then the range
// flag: the offsets of the range flags of identity boxes in limited range.
std::vector<size_t> limited_identity_flags(std::span<const uint8_t> bytes) {
    const auto meta = meta_box(bytes);
    std::vector<size_t> flags;
    for (size_t at = 4; at + 15 <= meta.size(); ++at)
        if (std::memcmp(&meta[at], "colrnclx", 8) == 0 && meta[at + 12] == 0 && meta[at + 13] == 0 &&
            !(meta[at + 14] & 0x80))
            flags.push_back(size_t(meta.data() - bytes.data()) + at + 14);
    return flags;
}

}  // namespace

Owned<heif_color_profile_nclx> file_profile(const heif_image_handle* handle) {
    heif_color_profile_nclx* profile = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &profile);
    return profile_of(error, profile);
}

bool has_limited_identity_box(std::span<const uint8_t> bytes) { return !limited_identity_flags(bytes).empty(); }

void hand_identity_planes_over(std::vector<uint8_t>& bytes) {
    for (size_t flag : limited_identity_flags(bytes)) bytes[flag] |= 0x80;
}

std::optional<HeifPlanes> decode_heif_planes(std::span<const uint8_t> bytes, const heif_image_handle* handle,
                                             bool identity_handed_over) {
    const bool grey = coded_grey(bytes);
    HeifPlanes planes;
    planes.image = grey ? decode(handle, heif_colorspace_monochrome, heif_chroma_monochrome)
                        : decode(handle, heif_colorspace_RGB, heif_chroma_444);
    if (!planes.image) return std::nullopt;
    const heif_image* image = planes.image.get();
    PlanarPicture& p = planes.picture;
    p.grey = grey;
    p.width = heif_image_get_width(image, grey ? heif_channel_Y : heif_channel_R);
    p.height = heif_image_get_height(image, grey ? heif_channel_Y : heif_channel_R);
    if (!picture_size_acceptable(p.width, p.height)) return std::nullopt;
    bool fits = true;
    const heif_channel channels[] = {heif_channel_R, heif_channel_G, heif_channel_B};
    for (int c = 0; c < (grey ? 1 : 3); ++c)
        p.colour[c] = plane_of(image, grey ? heif_channel_Y : channels[c], p.width, p.height, fits);
    if (heif_image_has_channel(image, heif_channel_Alpha))
        p.alpha = plane_of(image, heif_channel_Alpha, p.width, p.height, fits);
    if (!fits) return std::nullopt;
    if (grey) {
        const int bits = p.colour[0].bits;
        p.colour_levels[0] = limited_range(handle, image) ? limited_luma_levels(bits) : full_range_levels(bits);
    } else {
        const bool limited = limited_range(handle, nullptr);
        const bool identity = identity_handed_over && identity_matrix(handle);
        for (int c = 0; c < 3; ++c) {
            const int bits = p.colour[c].bits;
            p.colour_levels[c] = identity  ? limited_luma_levels(bits)
                                 : limited ? LevelMap{0, double(1 << bits)}
                                           : full_range_levels(bits);
        }
    }
    if (p.alpha)
        p.alpha_levels = alpha_limited(handle) ? limited_luma_levels(p.alpha->bits) : full_range_levels(p.alpha->bits);
    return planes;
}
