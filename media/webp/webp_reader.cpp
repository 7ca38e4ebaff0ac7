// The container is parsed by libwebp's demuxer, which also takes a file cut
// short; the first frame's bitstream goes to the incremental decoder, which
// writes straight into our zeroed image and reports how many rows it finished,
// so a damaged or truncated stream still leaves those rows.
#include "media/webp/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>

#include "media/colour/picture_colour.h"
#include "media/files/picture_limits.h"

namespace {

struct FirstFrame {
    int canvas_width = 0;
    int canvas_height = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::span<const uint8_t> bitstream;
    PictureColour colour;  // from the ICCP chunk
};

std::optional<FirstFrame> find_first_frame(std::span<const uint8_t> bytes) {
    WebPData data{bytes.data(), bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxer* demux = WebPDemuxPartial(&data, &state);
    if (!demux) return std::nullopt;
    std::optional<FirstFrame> found;
    WebPIterator frame{};
    if (state >= WEBP_DEMUX_PARSED_HEADER && WebPDemuxGetFrame(demux, 1, &frame)) {
        found = FirstFrame{int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)),
                           int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT)),
                           frame.x_offset,
                           frame.y_offset,
                           frame.width,
                           frame.height,
                           frame.has_alpha != 0,
                           {frame.fragment.bytes, frame.fragment.size},
                           {}};
        WebPDemuxReleaseIterator(&frame);
        WebPChunkIterator icc{};
        if (WebPDemuxGetChunk(demux, "ICCP", 1, &icc)) {
            found->colour = colour_from_profile({icc.chunk.bytes, icc.chunk.size});
            WebPDemuxReleaseChunkIterator(&icc);
        }
    }
    WebPDemuxDelete(demux);
    return found;
}

bool covers_canvas(const FirstFrame& f) {
    return f.left == 0 && f.top == 0 && f.width == f.canvas_width && f.height == f.canvas_height;
}

// Zeroes the rows after `done`, which the decoder may have begun but not finished.
void blacken_rows_after(Image& image, int done) {
    const size_t from = row_bytes(image) * size_t(std::clamp(done, 0, image.height));
    std::fill(image.pixels.begin() + std::ptrdiff_t(from), image.pixels.end(), uint8_t(0));
}

// Decodes a frame's bitstream into `image` (its size is the output size). True
// when at least one row was decoded.
bool decode_into(Image& image, std::span<const uint8_t> bitstream, int frame_width, int frame_height) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (image.width != frame_width || image.height != frame_height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = image.width;
        config.options.scaled_height = image.height;
    }
    config.output.colorspace = image.depth == 32 ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.width = image.width;
    config.output.height = image.height;
    config.output.u.RGBA.rgba = image.pixels.data();
    config.output.u.RGBA.stride = int(row_bytes(image));
    config.output.u.RGBA.size = image.pixels.size();
    WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
    if (!decoder) return false;
    const VP8StatusCode status = WebPIUpdate(decoder, bitstream.data(), bitstream.size());
    int done = 0;
    if (status == VP8_STATUS_OK) done = image.height;
    else WebPIDecodedArea(decoder, nullptr, nullptr, nullptr, &done);
    WebPIDelete(decoder);
    blacken_rows_after(image, done);
    return done > 0;
}

// The first frame drawn at its place on a transparent canvas, as an animation
// shows it before any other frame.
std::optional<Image> frame_on_canvas(const FirstFrame& f) {
    if (f.left + f.width > f.canvas_width || f.top + f.height > f.canvas_height) return std::nullopt;
    auto frame = make_blank_image(f.width, f.height, 32);
    if (!frame || !decode_into(*frame, f.bitstream, f.width, f.height)) return std::nullopt;
    auto canvas = make_blank_image(f.canvas_width, f.canvas_height, 32);
    if (!canvas) return std::nullopt;
    for (int y = 0; y < f.height; ++y)
        std::memcpy(&canvas->pixels[(size_t(f.top + y) * canvas->width + f.left) * 4], &frame->pixels[row_bytes(*frame) * y],
                    row_bytes(*frame));
    return canvas;
}

// The library's scaler is used for an opaque picture more than three times the
// target's size on both sides, and reduces it to three times the target's: it
// averages in YUV with the colour planes at half resolution, and the area average
// to the board then spreads that difference over nine of its pixels. A picture
// smaller on either side holds few enough pixels to decode whole.
constexpr int NEAR_TARGET = 3;

bool reduces(const FirstFrame& f, int target_width, int target_height) {
    return target_width > 0 && !f.alpha && covers_canvas(f) && f.width > NEAR_TARGET * target_width &&
           f.height > NEAR_TARGET * target_height;
}

std::optional<WebpPicture> decode(const FirstFrame& f, int target_width, int target_height) {
    const bool reduced = reduces(f, target_width, target_height);
    if (!picture_size_acceptable(f.canvas_width, f.canvas_height,
                                 reduced ? MAX_STREAMED_PIXELS : MAX_PICTURE_PIXELS))
        return std::nullopt;
    if (!covers_canvas(f)) {
        auto canvas = frame_on_canvas(f);
        if (!canvas) return std::nullopt;
        return WebpPicture{std::move(*canvas), f.canvas_width, f.canvas_height};
    }
    auto image = reduced ? make_blank_image(NEAR_TARGET * target_width, NEAR_TARGET * target_height, 24)
                         : make_blank_image(f.width, f.height, f.alpha ? 32 : 24);
    if (!image || !decode_into(*image, f.bitstream, f.width, f.height)) return std::nullopt;
    return WebpPicture{std::move(*image), f.width, f.height};
}

std::optional<WebpPicture> read(std::span<const uint8_t> bytes, int target_width, int target_height) {
    if (!has_webp_start(bytes)) return std::nullopt;
    const auto frame = find_first_frame(bytes);
    if (!frame) return std::nullopt;
    auto picture = decode(*frame, target_width, target_height);
    if (picture) convert_to_srgb(picture->image, frame->colour);
    return picture;
}

}  // namespace

bool has_webp_start(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::optional<Image> read_webp(std::span<const uint8_t> bytes) {
    auto picture = read(bytes, 0, 0);
    if (!picture) return std::nullopt;
    return std::move(picture->image);
}

std::optional<WebpPicture> read_webp_for(std::span<const uint8_t> bytes, int target_width, int target_height) {
    return read(bytes, target_width, target_height);
}
