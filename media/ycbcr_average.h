// An opaque YCbCr picture as its decoder leaves it (luma, and chroma at full or
// reduced size, 8 to 16 bits a sample) area-averaged plane by plane to the
// target size and only then turned into RGB. The conversion is affine, so this
// is the RGB picture averaged, up to rounding and clamping, without ever making
// a whole-size RGB copy.
#pragma once

#include <cstdint>

#include "platform/image.h"

struct YcbcrPlane {
    const uint8_t* samples = nullptr;  // 16-bit samples in the machine's order above 8 bits
    int stride = 0;                    // bytes per row
    int width = 0;
    int height = 0;
};

struct YcbcrPicture {
    YcbcrPlane luma;
    YcbcrPlane blue;   // both chroma planes without samples: grey
    YcbcrPlane red;
    int bits = 8;
    double kr = 0.299;     // the matrix's luma weights of red and blue
    double kb = 0.114;
    bool full_range = true;
};

// The luma weights of a matrix as numbered by ITU-T H.273, for the matrices that
// are plain weighted sums; false for any other (identity, YCgCo, and others).
bool ycbcr_weights(int matrix, double& kr, double& kb);
// The 24-bit RGB picture at target_width x target_height.
Image average_ycbcr_to_rgb(const YcbcrPicture& picture, int target_width, int target_height);
