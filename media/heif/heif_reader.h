// The HEIF reader: HEIC (HEVC) and AVIF (AV1) files, the primary picture turned
// upright by the file's own rotation and mirroring (an Exif orientation is not
// applied: the format says the file's transformations replace it); an AVIF
// image sequence without a still picture gives its first frame. A picture with
// alpha is 32-bit RGBA, any other 24-bit RGB; colours follow the file's colour
// box (matrix, range), deeper samples are reduced to 8 bits, grey comes out as
// three equal channels, and alpha coded in limited range is expanded. Colours
// are converted to sRGB from the colr box: an ICC profile, else nclx primaries and
// transfer (picture_colour.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/image.h"

struct HeifPicture {
    Image image;     // the picture, or already resampled to the target size
    int width = 0;   // the picture's own upright size
    int height = 0;
};

// True when the bytes begin with a file-type box of a HEIF brand the library reads.
bool has_heif_start(std::span<const uint8_t> bytes);
// The whole picture. Nothing when the file cannot be parsed or decoded, or
// declares a size beyond the picture limits (checked before decoding).
std::optional<Image> read_heif(std::span<const uint8_t> bytes);
// As read_heif, but resampled (scaling.h) to target_width x target_height row by
// row from the decoder's picture, so no second whole-size copy is made.
std::optional<HeifPicture> read_heif_for(std::span<const uint8_t> bytes, int target_width, int target_height);
