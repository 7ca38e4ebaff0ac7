// The whole picture goes through a table of levels per plane; the averaged one
// averages each plane on its own in floating point, with the scaler's area
// taps, and maps only the target's samples.
#include "media/resampling/plane_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/resampling/scaling.h"

namespace {

// Maps a sample onto 0 to 255 across the map's span, then rounds and clamps. With limited 8-bit
// luma (zero 16, span 219), 235 gives 255 and anything at or below 16 gives 0.
uint8_t to_level(double sample, const LevelMap& map) {
    return uint8_t(std::clamp(std::lround((sample - map.zero) / map.span * 255.0), 0L, 255L));
}

unsigned sample_at(const SamplePlane& plane, const uint8_t* row, int x) {
    // Planes above 8 bits hold one 16-bit value per sample.
    if (plane.bits <= 8) return row[x];
    return reinterpret_cast<const uint16_t*>(row)[x];
}

// The level of every sample value a plane can hold.
std::vector<uint8_t> level_table(const SamplePlane& plane, const LevelMap& map) {
    // 256 entries for planes up to 8 bits, 65536 above, so any raw sample indexes it directly.
    std::vector<uint8_t> table(size_t(1) << (plane.bits <= 8 ? 8 : 16));
    for (size_t v = 0; v < table.size(); ++v) table[v] = to_level(double(v), map);
    return table;
}

// The plane area-averaged to target_width x target_height, row-major.
std::vector<float> averaged(const SamplePlane& plane, int width, int height, int target_width, int target_height) {
    // The averaging is separable. For each vertical tap the source row is first averaged across
    // into `row`, then added into the target row with that tap's weight.
    const FilterTaps across = area_average_taps(width, target_width);
    const FilterTaps down = area_average_taps(height, target_height);
    std::vector<float> out(size_t(target_width) * target_height, 0.0f);
    std::vector<float> row(static_cast<size_t>(target_width));
    for (int ty = 0; ty < target_height; ++ty) {
        float* target = &out[size_t(ty) * target_width];
        for (int d = down.first_tap[ty]; d < down.first_tap[ty + 1]; ++d) {
            const uint8_t* source = plane.samples + size_t(plane.stride) * down.source[d];
            for (int tx = 0; tx < target_width; ++tx) {
                float sum = 0;
                for (int a = across.first_tap[tx]; a < across.first_tap[tx + 1]; ++a)
                    sum += across.weight[a] * float(sample_at(plane, source, across.source[a]));
                row[tx] = sum;
            }
            // The result stays in sample units, not levels; callers map it through to_level.
            for (int tx = 0; tx < target_width; ++tx) target[tx] += down.weight[d] * row[tx];
        }
    }
    return out;
}

}  // namespace

// With 8 bits the span is 255 and the zero 0, so samples pass through unchanged.
LevelMap full_range_levels(int bits) { return {0, double((1 << bits) - 1)}; }
// The limited-range bounds scale with bit depth: at 10 bits the zero is 64 and the span 876.
LevelMap limited_luma_levels(int bits) { return {double(16 << (bits - 8)), double(219 << (bits - 8))}; }
LevelMap limited_chroma_levels(int bits) { return {double(16 << (bits - 8)), double(224 << (bits - 8))}; }

void for_each_level_row(const PlanarPicture& p, const std::function<void(int y, const uint8_t* row)>& row) {
    const int planes = p.grey ? 1 : 3;
    // Slots 0 to 2 hold the colour planes and slot 3 the alpha plane; a grey picture fills only
    // slot 0.
    std::vector<uint8_t> tables[4];
    for (int c = 0; c < planes; ++c) tables[c] = level_table(p.colour[c], p.colour_levels[c]);
    if (p.alpha) tables[3] = level_table(*p.alpha, p.alpha_levels);
    const int channels = p.alpha ? 4 : 3;
    // A single buffer is reused for every row, so the row a callback receives is overwritten by
    // the next one.
    std::vector<uint8_t> out(size_t(p.width) * channels);
    for (int y = 0; y < p.height; ++y) {
        for (int c = 0; c < planes; ++c) {
            const uint8_t* source = p.colour[c].samples + size_t(p.colour[c].stride) * y;
            for (int x = 0; x < p.width; ++x) out[size_t(x) * channels + c] = tables[c][sample_at(p.colour[c], source, x)];
        }
        // Grey fills channel 0 alone, which is then copied into green and blue.
        if (p.grey)
            for (int x = 0; x < p.width; ++x) out[size_t(x) * channels + 1] = out[size_t(x) * channels + 2] = out[size_t(x) * channels];
        if (p.alpha) {
            const uint8_t* source = p.alpha->samples + size_t(p.alpha->stride) * y;
            for (int x = 0; x < p.width; ++x) out[size_t(x) * channels + 3] = tables[3][sample_at(*p.alpha, source, x)];
        }
        row(y, out.data());
    }
}

std::optional<Image> planar_to_image(const PlanarPicture& p) {
    auto image = make_blank_image(p.width, p.height, p.alpha ? 32 : 24);
    if (!image) return std::nullopt;
    const size_t bytes = row_bytes(*image);
    // Each level row is copied into its place in the blank image.
    for_each_level_row(p, [&](int y, const uint8_t* row) { std::copy_n(row, bytes, &image->pixels[bytes * y]); });
    return image;
}

// Alpha is left out here. Each colour plane is averaged on its own and only then mapped to levels,
// so the rounding happens once per target sample.
Image average_planar_to_rgb(const PlanarPicture& p, int target_width, int target_height) {
    Image out = *make_blank_image(target_width, target_height, 24);
    for (int c = 0; c < (p.grey ? 1 : 3); ++c) {
        const std::vector<float> plane = averaged(p.colour[c], p.width, p.height, target_width, target_height);
        for (size_t i = 0; i < plane.size(); ++i) out.pixels[i * 3 + c] = to_level(plane[i], p.colour_levels[c]);
    }
    // For grey only the first plane was averaged, and its result is copied into green and blue.
    for (size_t i = 0; p.grey && i < out.pixels.size(); i += 3) out.pixels[i + 1] = out.pixels[i + 2] = out.pixels[i];
    return out;
}
