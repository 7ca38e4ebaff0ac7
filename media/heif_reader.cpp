// libheif parses the container and decodes the primary picture with the HEVC
// or AV1 decoder it brings, applying the file's rotation, mirroring and crop.
// An opaque picture at least twice the target's size is averaged in its decoded
// planes (heif_planes.h); any other is converted by libheif to interleaved 8-bit
// RGB or RGBA. Sizes are checked on the handle, before anything is decoded; the
// library's own side limit is set to ours.
#include "media/heif_reader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "media/heif_owned.h"
#include "media/heif_planes.h"
#include "media/picture_limits.h"
#include "media/scaling.h"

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

// Opaque and at least twice the target's size: averaged in its planes.
bool averages_planes(const heif_image_handle* handle, int target_width, int target_height) {
    return !heif_image_handle_has_alpha_channel(handle) && heif_image_handle_get_width(handle) >= 2 * target_width &&
           heif_image_handle_get_height(handle) >= 2 * target_height;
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
        if (auto picture = heif_planes_averaged(bytes, handle, target_width, target_height)) return picture;
    const auto decoded = decode(handle);
    if (!decoded) return std::nullopt;
    auto image = decoded->width == target_width && decoded->height == target_height
                     ? copy_whole(*decoded)
                     : std::optional<Image>(resampled(*decoded, target_width, target_height));
    if (!image) return std::nullopt;
    return HeifPicture{std::move(*image), decoded->width, decoded->height};
}
