// Exact integer arithmetic on the scale's fraction: 98 logical pixels at 5/4
// are 122 device pixels on every system, with no floating-point drift.
#include "platform/scale.h"

#include <cstdint>
#include <numeric>

namespace {

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

}  // namespace

Scale make_scale(int device, int logical) {
    if (device <= 0 || logical <= 0 || device <= logical) return UNSCALED;
    const int common = std::gcd(device, logical);
    return {device / common, logical / common};
}

int to_device(int logical_length, Scale scale) {
    return int(floor_div(int64_t(logical_length) * scale.device, scale.logical));
}

int to_logical(int device_length, Scale scale) {
    return int(ceil_div(int64_t(device_length) * scale.logical, scale.device));
}

bool is_unscaled(Scale scale) { return scale.device == scale.logical; }
