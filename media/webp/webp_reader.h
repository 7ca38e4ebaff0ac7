// The WebP reader: lossy, lossless and with alpha; an animation gives its first
// frame as it is shown. A picture with alpha is 32-bit RGBA, any other 24-bit
// RGB. Truncated or damaged data gives the rows decoded before it; the rest stay black.
// Colours are converted to sRGB from the ICCP chunk's profile (picture_colour.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/image.h"

struct WebpPicture {
    Image image;     // the picture, or reduced towards the target size
    int width = 0;   // the picture's own size
    int height = 0;
};

// True when the bytes begin with a RIFF header of form WEBP.
bool has_webp_start(std::span<const uint8_t> bytes);
// The whole picture. Nothing when the header cannot be read, declares a size
// beyond the picture limits, or no row could be decoded.
std::optional<Image> read_webp(std::span<const uint8_t> bytes);
// As read_webp, but an opaque picture more than three times the target's size
// on both sides is decoded straight to three times the target's size by the
// library's scaler (an area average), so the whole picture is never held.
std::optional<WebpPicture> read_webp_for(std::span<const uint8_t> bytes, int target_width, int target_height);
