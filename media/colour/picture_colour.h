// A picture's colour space as its file describes it (an ICC profile, or
// primaries and a transfer curve), and the conversion of its 8-bit pixels to
// sRGB with Little CMS. Untagged and sRGB pictures are never touched.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/image.h"

// Profiles larger than this are ignored (phones write a few KB, press
// profiles reach about 600 KB).
constexpr size_t MAX_PROFILE_BYTES = 1 << 20;

struct Chromaticities {
    double white_x = 0.3127, white_y = 0.3290;  // D65
    double red_x = 0.64, red_y = 0.33;
    double green_x = 0.30, green_y = 0.60;
    double blue_x = 0.15, blue_y = 0.06;
};

// How coded values become linear light.
enum class TransferKind { SRGB, BT709, SMPTE240, GAMMA };

struct Transfer {
    TransferKind kind = TransferKind::SRGB;
    double gamma = 1.0;  // for GAMMA: linear = value ^ gamma
};

enum class ColourKind { UNTAGGED, PROFILE, PRIMARIES };

struct PictureColour {
    ColourKind kind = ColourKind::UNTAGGED;
    std::vector<uint8_t> profile;  // PROFILE: the ICC profile's bytes
    Chromaticities primaries;      // PRIMARIES (a grey picture uses only the transfer)
    Transfer transfer;
};

// An ICC profile, or untagged when it is empty or larger than MAX_PROFILE_BYTES.
PictureColour colour_from_profile(std::span<const uint8_t> profile);
// The colour space of H.273 colour primaries and transfer characteristics code
// points (nclx boxes, PNG cICP). Untagged for sRGB, for PQ and HLG, and when
// neither is known.
PictureColour colour_from_code_points(int primaries, int transfer);
// Adobe RGB (1998), which cameras mark in Exif without a profile.
PictureColour adobe_rgb_colour();

// Converts the picture's colours to sRGB in place (perceptual intent), alpha
// untouched. `grey` says the picture was grey (its three channels equal), which
// takes a grey profile, a colour picture an RGB one. Answers false, leaving the
// picture as it is, when it is untagged or sRGB or its description is unusable.
bool convert_to_srgb(Image& image, const PictureColour& colour, bool grey = false);

// Converts rows of four-component (CMYK) samples to 8-bit RGB through a CMYK
// profile; `inverted` for Adobe's files, which store 0 for full ink.
struct CmykTransform;
struct CmykTransformDeleter {
    void operator()(CmykTransform* transform) const;
};
using CmykConverter = std::unique_ptr<CmykTransform, CmykTransformDeleter>;
// Nothing when the profile is no usable CMYK profile.
CmykConverter make_cmyk_converter(std::span<const uint8_t> profile, bool inverted);
void convert_cmyk_row(const CmykConverter& converter, const uint8_t* cmyk, uint8_t* rgb, int width);
