// Each plane is averaged on its own grid (a half-size chroma plane straight to
// the target), in floating point, with the same area taps as the scaler.
#include "media/ycbcr_average.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/scaling.h"

namespace {

float sample_at(const YcbcrPlane& plane, int bits, int x, int y) {
    // The stride is in bytes, so the row is found first and its samples are then read as 8 or 16
    // bits.
    const uint8_t* row = plane.samples + size_t(plane.stride) * y;
    if (bits <= 8) return row[x];
    return float(reinterpret_cast<const uint16_t*>(row)[x]);
}

// The plane area-averaged to target_width x target_height, row-major.
std::vector<float> averaged(const YcbcrPlane& plane, int bits, int target_width, int target_height) {
    // The taps are built from the plane's own size, so a half-size chroma plane reaches the target
    // in one step.
    const FilterTaps across = area_average_taps(plane.width, target_width);
    const FilterTaps down = area_average_taps(plane.height, target_height);
    std::vector<float> out(size_t(target_width) * target_height, 0.0f);
    std::vector<float> row(static_cast<size_t>(target_width));
    for (int ty = 0; ty < target_height; ++ty) {
        float* target = &out[size_t(ty) * target_width];
        // Each source row in this target row's vertical taps is filtered across and then added
        // with its vertical weight; a row shared by two target rows is filtered once for each.
        for (int d = down.first_tap[ty]; d < down.first_tap[ty + 1]; ++d) {
            const int y = down.source[d];
            for (int tx = 0; tx < target_width; ++tx) {
                float sum = 0;
                for (int a = across.first_tap[tx]; a < across.first_tap[tx + 1]; ++a)
                    sum += across.weight[a] * sample_at(plane, bits, across.source[a], y);
                row[tx] = sum;
            }
            for (int tx = 0; tx < target_width; ++tx) target[tx] += down.weight[d] * row[tx];
        }
    }
    return out;
}

// value is on a 0-1 scale: 0.5 gives 127.5, which rounds away from zero to 128.
uint8_t to_level(double value) { return uint8_t(std::clamp(std::lround(value * 255.0), 0L, 255L)); }

}  // namespace

bool ycbcr_weights(int matrix, double& kr, double& kb) {
    switch (matrix) {
        case 1: kr = 0.2126, kb = 0.0722; return true;           // BT.709
        case 2: case 5: case 6: kr = 0.299, kb = 0.114; return true;  // unspecified, BT.601
        case 4: kr = 0.30, kb = 0.11; return true;               // FCC
        case 7: kr = 0.212, kb = 0.087; return true;             // SMPTE 240M
        case 9: kr = 0.2627, kb = 0.0593; return true;           // BT.2020
        // On false, kr and kb are left as they were.
        default: return false;
    }
}

Image average_ycbcr_to_rgb(const YcbcrPicture& p, int target_width, int target_height) {
    Image out = *make_blank_image(target_width, target_height, 24);
    const std::vector<float> luma = averaged(p.luma, p.bits, target_width, target_height);
    // If either chroma plane is missing, cb and cr are 0, so r, b and g all equal y.
    const bool grey = !p.blue.samples || !p.red.samples;
    const std::vector<float> blue = grey ? std::vector<float>() : averaged(p.blue, p.bits, target_width, target_height);
    const std::vector<float> red = grey ? std::vector<float>() : averaged(p.red, p.bits, target_width, target_height);
    // For 10 bits unit is 4: limited luma starts at 64 with a span of 876, so a sample of 940
    // gives y = 1 and level 255; chroma is centred on 512.
    const double unit = double(1 << (p.bits - 8));  // one 8-bit level in samples
    const double largest = double((1 << p.bits) - 1);
    const double luma_zero = p.full_range ? 0.0 : 16 * unit;
    const double luma_span = p.full_range ? largest : 219 * unit;
    const double chroma_zero = 128 * unit;
    const double chroma_span = p.full_range ? largest : 224 * unit;
    for (size_t i = 0; i < luma.size(); ++i) {
        const double y = (luma[i] - luma_zero) / luma_span;
        const double cb = grey ? 0.0 : (blue[i] - chroma_zero) / chroma_span;
        const double cr = grey ? 0.0 : (red[i] - chroma_zero) / chroma_span;
        // cr runs from -0.5 to 0.5, so with kr 0.299 full red chroma adds 0.701 to y.
        const double r = y + 2 * (1 - p.kr) * cr;
        const double b = y + 2 * (1 - p.kb) * cb;
        // Green solves y = kr r + (1 - kr - kb) g + kb b.
        const double g = (y - p.kr * r - p.kb * b) / (1 - p.kr - p.kb);
        out.pixels[i * 3] = to_level(r);
        out.pixels[i * 3 + 1] = to_level(g);
        out.pixels[i * 3 + 2] = to_level(b);
    }
    return out;
}
