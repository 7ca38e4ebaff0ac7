// An opaque HEIF picture taken in its decoded YCbCr or grey planes and averaged
// to the target size there (ycbcr_average.h), so no whole-size RGB copy is made.
#pragma once

#include <libheif/heif.h>

#include <cstdint>
#include <optional>
#include <span>

#include "media/heif_reader.h"

// The picture of `handle` (from the file `bytes`) at target_width x target_height.
// Nothing when its planes cannot be decoded, or have a layout or colour matrix
// the averaging does not read.
std::optional<HeifPicture> heif_planes_averaged(std::span<const uint8_t> bytes, const heif_image_handle* handle,
                                                int target_width, int target_height);
