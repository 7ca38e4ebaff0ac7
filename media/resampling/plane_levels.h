// A decoded picture held as separate planes of equal size (red, green and blue,
// or grey; and alpha), 8 to 16 bits a sample, turned into 8-bit RGB or RGBA:
// whole, row by row, or area-averaged plane by plane to a target size first.
// Each plane's samples become levels by its own affine map, so averaging and
// then mapping gives what mapping and then averaging gives, up to rounding.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/image.h"

struct SamplePlane {
    const uint8_t* samples = nullptr;  // 16-bit samples in the machine's order above 8 bits
    int stride = 0;                    // bytes per row
    int bits = 8;
};

// Level 0 at `zero` and level 255 at `zero + span`, in samples; rounded, clamped.
struct LevelMap {
    double zero = 0;
    double span = 255;
};

// The levels a sample of `bits` bits spans: 0 to 2^bits - 1 for full range; 16
// to 235 (scaled to the depth) for limited-range luma; 16 to 240 for limited chroma.
LevelMap full_range_levels(int bits);
LevelMap limited_luma_levels(int bits);
LevelMap limited_chroma_levels(int bits);

struct PlanarPicture {
    int width = 0;
    int height = 0;
    SamplePlane colour[3];  // red, green, blue; only colour[0] for grey
    bool grey = false;
    std::optional<SamplePlane> alpha;
    LevelMap colour_levels[3];
    LevelMap alpha_levels;
};

// Every row as 8-bit RGB (RGBA with alpha), handed to `row` top to bottom.
void for_each_level_row(const PlanarPicture& picture, const std::function<void(int y, const uint8_t* row)>& row);
// The whole picture as a 24-bit or 32-bit image; nothing when it cannot be held.
std::optional<Image> planar_to_image(const PlanarPicture& picture);
// An opaque picture (alpha is ignored) area-averaged to target_width x
// target_height, then mapped to levels: a 24-bit image.
Image average_planar_to_rgb(const PlanarPicture& picture, int target_width, int target_height);
