// libheif parses the container and decodes the primary picture with the HEVC
// or AV1 decoder it brings, applying the file's rotation, mirroring and crop.
// The picture comes back as planes at its coded depth (heif_planes.h says which
// conversions libheif makes and which are made here); an opaque picture at
// least twice the target's size is averaged in those planes, any other is taken
// whole, row by row. A file with no still picture but an image sequence gives
// its first frame, wrapped as a still picture (avif_sequence.h). Sizes are
// checked on the handle, before anything is decoded; the library's own side
// limit is set to ours.
#include "media/heif/heif_reader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "media/colour/picture_colour.h"
#include "media/files/picture_limits.h"
#include "media/heif/avif_sequence.h"
#include "media/heif/heif_owned.h"
#include "media/heif/heif_planes.h"
#include "media/resampling/scaling.h"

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

// The file as libheif reads it, which the context does not copy: the caller's
// bytes, or a copy of them changed for libheif, or a still picture made of a
// sequence's first frame.
struct Primary {
    std::vector<uint8_t> own_bytes;
    std::span<const uint8_t> bytes;
    bool identity_handed_over = false;
    Owned<heif_context> context;
    Owned<const heif_image_handle> handle;
};

bool open_handle(Primary& primary) {
    primary.context.reset(heif_context_alloc());
    if (!primary.context) return false;
    primary.handle = primary_handle(primary.context.get(), primary.bytes);
    return primary.handle && size_acceptable(primary.handle.get());
}

// The bytes libheif is to read: `bytes` themselves, or a copy changed for it.
void give_bytes(Primary& primary, std::span<const uint8_t> bytes, std::vector<uint8_t> own = {}) {
    primary.identity_handed_over = has_limited_identity_box(bytes);
    if (primary.identity_handed_over && own.empty()) own.assign(bytes.begin(), bytes.end());
    if (primary.identity_handed_over) hand_identity_planes_over(own);
    primary.own_bytes = std::move(own);
    primary.bytes = primary.own_bytes.empty() ? bytes : std::span<const uint8_t>(primary.own_bytes);
}

std::optional<Primary> open_primary(std::span<const uint8_t> bytes) {
    if (!has_heif_start(bytes)) return std::nullopt;
    auto primary = std::make_optional<Primary>();
    give_bytes(*primary, bytes);
    if (open_handle(*primary)) return primary;
    // No still picture: the first frame of an image sequence, if there is one.
    auto still = still_from_first_frame(bytes);
    if (!still) return std::nullopt;
    primary.emplace();
    const std::span<const uint8_t> made(*still);
    give_bytes(*primary, made, std::move(*still));
    if (!open_handle(*primary)) return std::nullopt;
    return primary;
}

// Opaque and at least twice the target's size: averaged in its planes.
bool averages_planes(const heif_image_handle* handle, int target_width, int target_height) {
    return !heif_image_handle_has_alpha_channel(handle) && heif_image_handle_get_width(handle) >= 2 * target_width &&
           heif_image_handle_get_height(handle) >= 2 * target_height;
}

Image resampled(const PlanarPicture& p, int target_width, int target_height) {
    Resampler resampler = make_resampler(p.width, p.height, p.alpha ? 32 : 24, target_width, target_height);
    for_each_level_row(p, [&](int y, const uint8_t* row) { add_source_row(resampler, y, row); });
    return finish_resampling(resampler);
}

// An ICC profile (colr of type prof or rICC) wins over an nclx colr box.
PictureColour colour_of(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > MAX_PROFILE_BYTES) return {};
        std::vector<uint8_t> profile(size);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) return {};
        return colour_from_profile(profile);
    }
    const auto nclx = file_profile(handle);
    if (!nclx) return {};
    return colour_from_code_points(nclx->color_primaries, nclx->transfer_characteristics);
}

std::optional<Image> in_srgb(std::optional<Image> image, const heif_image_handle* handle, bool grey) {
    if (image) convert_to_srgb(*image, colour_of(handle), grey);
    return image;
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
    const auto planes = decode_heif_planes(primary->bytes, primary->handle.get(), primary->identity_handed_over);
    if (!planes) return std::nullopt;
    return in_srgb(planar_to_image(planes->picture), primary->handle.get(), planes->picture.grey);
}

std::optional<HeifPicture> read_heif_for(std::span<const uint8_t> bytes, int target_width, int target_height) {
    const auto primary = open_primary(bytes);
    if (!primary) return std::nullopt;
    const auto planes = decode_heif_planes(primary->bytes, primary->handle.get(), primary->identity_handed_over);
    if (!planes) return std::nullopt;
    const PlanarPicture& p = planes->picture;
    std::optional<Image> image;
    if (!p.alpha && averages_planes(primary->handle.get(), target_width, target_height))
        image = average_planar_to_rgb(p, target_width, target_height);
    else if (p.width == target_width && p.height == target_height)
        image = planar_to_image(p);
    else
        image = resampled(p, target_width, target_height);
    image = in_srgb(std::move(image), primary->handle.get(), p.grey);
    if (!image) return std::nullopt;
    return HeifPicture{std::move(*image), p.width, p.height};
}
