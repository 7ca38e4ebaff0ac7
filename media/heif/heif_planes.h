// A HEIF picture decoded by libheif into planes at the depth it was coded in,
// with the map from samples to levels of each plane, so that the picture can be
// taken whole or averaged to a smaller size (plane_levels.h) alike.
#pragma once

#include <libheif/heif.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/heif/heif_owned.h"
#include "media/resampling/plane_levels.h"

// A colour box of identity (GBR) in limited range, whose conversion libheif
// 1.15 gets wrong (it narrows the range once more instead of expanding it), is
// marked full range in a copy of the file, so that libheif hands over the
// planes as they are and they are expanded here instead.
bool has_limited_identity_box(std::span<const uint8_t> bytes);
void hand_identity_planes_over(std::vector<uint8_t>& bytes);

// The file's nclx colour box of the picture, if it has one libheif reads.
Owned<heif_color_profile_nclx> file_profile(const heif_image_handle* handle);

struct HeifPlanes {
    Owned<const heif_image> image;  // holds the planes
    PlanarPicture picture;
};

// The picture of `handle`, decoded from the file `bytes` (as given to libheif,
// after hand_identity_planes_over). Nothing when it cannot be decoded or its
// planes are not what was asked for.
std::optional<HeifPlanes> decode_heif_planes(std::span<const uint8_t> bytes, const heif_image_handle* handle,
                                             bool identity_handed_over);
