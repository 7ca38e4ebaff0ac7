// Each conversion has its own Little CMS context, whose error handler stays
// silent, so nothing is printed and no state outlives the picture; nothing is
// made before a tagged picture needs it. A transform that leaves every colour of
// a test grid as it was is taken for sRGB and not applied, so that an sRGB
// picture stays byte-identical.
#include "media/colour/picture_colour.h"

#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

void stay_silent(cmsContext, cmsUInt32Number, const char*) {}

// A Little CMS context and what is made in it, freed together.
struct Session {
    cmsContext context = nullptr;
    cmsHPROFILE source = nullptr;
    cmsHPROFILE target = nullptr;
    cmsHTRANSFORM transform = nullptr;

    Session() {
        context = cmsCreateContext(nullptr, nullptr);
        if (context) cmsSetLogErrorHandlerTHR(context, stay_silent);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (transform) cmsDeleteTransform(transform);
        if (source) cmsCloseProfile(source);
        if (target) cmsCloseProfile(target);
        if (context) cmsDeleteContext(context);
    }
};

bool usable_class(cmsHPROFILE profile) {
    switch (cmsGetDeviceClass(profile)) {
        case cmsSigInputClass:
        case cmsSigDisplayClass:
        case cmsSigOutputClass:
        case cmsSigColorSpaceClass: return true;
        default: return false;
    }
}

cmsToneCurve* make_curve(cmsContext context, const Transfer& t) {
    switch (t.kind) {
        case TransferKind::GAMMA: return cmsBuildGamma(context, t.gamma);
        case TransferKind::BT709: {
            // The inverse of the BT.709 camera curve.
            const double p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
            return cmsBuildParametricToneCurve(context, 4, p);
        }
        case TransferKind::SMPTE240: {
            const double p[5] = {1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913};
            return cmsBuildParametricToneCurve(context, 4, p);
        }
        case TransferKind::SRGB: break;
    }
    const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(context, 4, p);
}

cmsHPROFILE profile_from_primaries(cmsContext context, const PictureColour& colour, bool grey) {
    const Chromaticities& c = colour.primaries;
    const cmsCIExyY white{c.white_x, c.white_y, 1.0};
    cmsToneCurve* curve = make_curve(context, colour.transfer);
    if (!curve) return nullptr;
    cmsHPROFILE profile = nullptr;
    if (grey) {
        profile = cmsCreateGrayProfileTHR(context, &white, curve);
    } else {
        const cmsCIExyYTRIPLE primaries{{c.red_x, c.red_y, 1.0}, {c.green_x, c.green_y, 1.0}, {c.blue_x, c.blue_y, 1.0}};
        cmsToneCurve* curves[3] = {curve, curve, curve};
        profile = cmsCreateRGBProfileTHR(context, &white, &primaries, curves);
    }
    cmsFreeToneCurve(curve);
    return profile;
}

// The profile's own length, from its header, when the bytes hold all of it and
// it has the profile signature; 0 otherwise (a profile cut short).
size_t declared_length(std::span<const uint8_t> profile) {
    if (profile.size() < 128 || std::memcmp(&profile[36], "acsp", 4) != 0) return 0;
    const size_t length = size_t(profile[0]) << 24 | size_t(profile[1]) << 16 | size_t(profile[2]) << 8 | profile[3];
    return length >= 128 && length <= profile.size() ? length : 0;
}

// The picture's profile, checked for the picture's kind (grey or colour).
cmsHPROFILE source_profile(cmsContext context, const PictureColour& colour, bool grey) {
    if (colour.kind == ColourKind::PRIMARIES) return profile_from_primaries(context, colour, grey);
    const size_t length = declared_length(colour.profile);
    if (length == 0 || length > MAX_PROFILE_BYTES) return nullptr;
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(context, colour.profile.data(), cmsUInt32Number(length));
    if (!profile) return nullptr;
    const cmsColorSpaceSignature wanted = grey ? cmsSigGrayData : cmsSigRgbData;
    if (cmsGetColorSpace(profile) != wanted || !usable_class(profile)) {
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}

bool make_transform(Session& s, const PictureColour& colour, bool grey, cmsUInt32Number in_format,
                    cmsUInt32Number out_format, cmsUInt32Number flags) {
    if (!s.context) return false;
    s.source = source_profile(s.context, colour, grey);
    if (!s.source) return false;
    s.target = cmsCreate_sRGBProfileTHR(s.context);
    if (!s.target) return false;
    s.transform = cmsCreateTransformTHR(s.context, s.source, in_format, s.target, out_format, INTENT_PERCEPTUAL, flags);
    return s.transform != nullptr;
}

// Every level of each primary and of grey, and a lattice of 16 levels a side.
std::vector<uint8_t> test_grid(int channels) {
    std::vector<uint8_t> grid;
    const auto add = [&](int r, int g, int b) {
        grid.insert(grid.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
        if (channels == 4) grid.push_back(255);
    };
    for (int v = 0; v < 256; ++v) add(v, 0, 0), add(0, v, 0), add(0, 0, v), add(v, v, v);
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) add(r, g, b);
    return grid;
}

// sRGB profiles from different makers differ from Little CMS's own by a
// rounding here and there: a level's difference still counts as unchanged.
bool leaves_grid_unchanged(cmsHTRANSFORM transform, int channels) {
    const std::vector<uint8_t> grid = test_grid(channels);
    std::vector<uint8_t> out(grid.size());
    cmsDoTransform(transform, grid.data(), out.data(), cmsUInt32Number(grid.size() / channels));
    for (size_t i = 0; i < grid.size(); ++i)
        if (std::abs(int(out[i]) - int(grid[i])) > 1) return false;
    return true;
}

bool convert_colour(Image& image, const PictureColour& colour) {
    const int channels = channels_of(image);
    Session s;
    const bool alpha = channels == 4;
    const cmsUInt32Number format = alpha ? TYPE_RGBA_8 : TYPE_RGB_8;
    if (!make_transform(s, colour, false, format, format, alpha ? cmsFLAGS_COPY_ALPHA : 0)) return false;
    if (leaves_grid_unchanged(s.transform, channels)) return false;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = &image.pixels[row_bytes(image) * size_t(y)];
        cmsDoTransform(s.transform, row, row, cmsUInt32Number(image.width));
    }
    return true;
}

// A grey picture goes through a table of its 256 levels, read from the first channel.
bool convert_grey(Image& image, const PictureColour& colour) {
    Session s;
    if (!make_transform(s, colour, true, TYPE_GRAY_8, TYPE_RGB_8, 0)) return false;
    std::array<uint8_t, 256> levels{};
    for (int v = 0; v < 256; ++v) levels[size_t(v)] = uint8_t(v);
    std::array<uint8_t, 256 * 3> table{};
    cmsDoTransform(s.transform, levels.data(), table.data(), 256);
    bool unchanged = true;
    for (int v = 0; v < 256 * 3; ++v) unchanged = unchanged && std::abs(int(table[size_t(v)]) - v / 3) <= 1;
    if (unchanged) return false;
    const int channels = channels_of(image);
    for (size_t at = 0; at + 2 < image.pixels.size(); at += size_t(channels)) {
        const uint8_t* rgb = &table[size_t(image.pixels[at]) * 3];
        image.pixels[at] = rgb[0], image.pixels[at + 1] = rgb[1], image.pixels[at + 2] = rgb[2];
    }
    return true;
}

struct CodePointPrimaries {
    int code;
    Chromaticities c;
};

// H.273's colour primaries (white point first).
constexpr double D65_X = 0.3127, D65_Y = 0.3290, C_X = 0.310, C_Y = 0.316;
const CodePointPrimaries PRIMARIES[] = {
    {1, {D65_X, D65_Y, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060}},       // BT.709, sRGB
    {4, {C_X, C_Y, 0.67, 0.33, 0.21, 0.71, 0.14, 0.08}},                 // BT.470 System M
    {5, {D65_X, D65_Y, 0.64, 0.33, 0.29, 0.60, 0.15, 0.06}},             // BT.470 System B, G
    {6, {D65_X, D65_Y, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070}},       // SMPTE 170M
    {7, {D65_X, D65_Y, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070}},       // SMPTE 240M
    {8, {C_X, C_Y, 0.681, 0.319, 0.243, 0.692, 0.145, 0.049}},           // generic film
    {9, {D65_X, D65_Y, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046}},       // BT.2020, BT.2100
    {10, {1 / 3.0, 1 / 3.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0}},              // SMPTE ST 428 (CIE XYZ)
    {11, {0.314, 0.351, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}},      // SMPTE RP 431 (DCI-P3)
    {12, {D65_X, D65_Y, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}},      // SMPTE EG 432 (Display P3)
    {22, {D65_X, D65_Y, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077}},      // EBU Tech 3213
};

constexpr int PQ = 16, HLG = 18;

bool transfer_of(int code, Transfer& t) {
    switch (code) {
        case 1: case 6: case 14: case 15: t = {TransferKind::BT709, 1}; return true;
        case 4: t = {TransferKind::GAMMA, 2.2}; return true;
        case 5: t = {TransferKind::GAMMA, 2.8}; return true;
        case 7: t = {TransferKind::SMPTE240, 1}; return true;
        case 8: t = {TransferKind::GAMMA, 1.0}; return true;
        case 13: t = {TransferKind::SRGB, 1}; return true;
        default: return false;
    }
}

}  // namespace

PictureColour colour_from_profile(std::span<const uint8_t> profile) {
    PictureColour colour;
    if (profile.empty() || profile.size() > MAX_PROFILE_BYTES) return colour;
    colour.kind = ColourKind::PROFILE;
    colour.profile.assign(profile.begin(), profile.end());
    return colour;
}

// Unknown primaries are taken as BT.709's, an unknown transfer as sRGB's, as
// decoders do for files that leave them unspecified.
PictureColour colour_from_code_points(int primaries, int transfer) {
    PictureColour colour;
    if (transfer == PQ || transfer == HLG) return colour;
    bool primaries_known = false;
    for (const auto& p : PRIMARIES) {
        if (p.code != primaries) continue;
        colour.primaries = p.c;
        primaries_known = true;
    }
    const bool transfer_known = transfer_of(transfer, colour.transfer);
    if (!primaries_known && !transfer_known) return PictureColour{};
    if ((primaries == 1 || !primaries_known) && colour.transfer.kind == TransferKind::SRGB) return PictureColour{};
    colour.kind = ColourKind::PRIMARIES;
    return colour;
}

PictureColour adobe_rgb_colour() {
    PictureColour colour;
    colour.kind = ColourKind::PRIMARIES;
    colour.primaries = {D65_X, D65_Y, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
    colour.transfer = {TransferKind::GAMMA, 563 / 256.0};
    return colour;
}

bool convert_to_srgb(Image& image, const PictureColour& colour, bool grey) {
    if (colour.kind == ColourKind::UNTAGGED || image.pixels.empty()) return false;
    return grey ? convert_grey(image, colour) : convert_colour(image, colour);
}

struct CmykTransform {
    Session session;
};

void CmykTransformDeleter::operator()(CmykTransform* transform) const { delete transform; }

CmykConverter make_cmyk_converter(std::span<const uint8_t> profile, bool inverted) {
    const size_t length = declared_length(profile);
    if (length == 0 || length > MAX_PROFILE_BYTES) return nullptr;
    CmykConverter converter(new CmykTransform);
    Session& s = converter->session;
    if (!s.context) return nullptr;
    s.source = cmsOpenProfileFromMemTHR(s.context, profile.data(), cmsUInt32Number(length));
    if (!s.source || cmsGetColorSpace(s.source) != cmsSigCmykData || !usable_class(s.source)) return nullptr;
    s.target = cmsCreate_sRGBProfileTHR(s.context);
    if (!s.target) return nullptr;
    s.transform = cmsCreateTransformTHR(s.context, s.source, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, s.target,
                                        TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    if (!s.transform) return nullptr;
    return converter;
}

void convert_cmyk_row(const CmykConverter& converter, const uint8_t* cmyk, uint8_t* rgb, int width) {
    cmsDoTransform(converter->session.transform, cmyk, rgb, cmsUInt32Number(width));
}
