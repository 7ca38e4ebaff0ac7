// The boxes read: 'moov' / 'trak' / 'tref' ('auxl'), 'mdia' / 'hdlr' (the
// handler: 'pict' for pictures, 'auxv' for auxiliary ones), 'minf' / 'stbl' /
// 'stsd' (the first 'av01' sample entry: its size, 'av1C', 'colr' and, for an
// auxiliary track, 'auxi'), 'stsz' and 'stco' or 'co64' (the first sample is the
// first chunk's beginning). The still file made of them has one 'av01' item
// for the colour track's first sample and, when an alpha track refers to it,
// a second one marked as its alpha, each with the sample entry's properties.
#include "media/heif/avif_sequence.h"

#include <cstring>
#include <string>

namespace {

using Bytes = std::span<const uint8_t>;

uint64_t big_endian(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}

struct Box {
    char type[5] = {};
    Bytes whole;  // header included
    Bytes body;
};

// The boxes inside `bytes`, in order; stops at the first that does not fit.
std::vector<Box> boxes_in(Bytes bytes) {
    std::vector<Box> found;
    for (size_t at = 0; bytes.size() - at >= 8;) {
        uint64_t size = big_endian(&bytes[at], 4);
        size_t header = 8;
        if (size == 1) {
            if (bytes.size() - at < 16) break;
            size = big_endian(&bytes[at + 8], 8), header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at) break;
        Box box;
        std::memcpy(box.type, &bytes[at + 4], 4);
        box.whole = bytes.subspan(at, size_t(size));
        box.body = box.whole.subspan(header);
        found.push_back(box);
        at += size_t(size);
    }
    return found;
}

std::optional<Box> child(Bytes bytes, const char* type) {
    for (const Box& box : boxes_in(bytes))
        if (std::memcmp(box.type, type, 4) == 0) return box;
    return std::nullopt;
}

// A box found along a path of box types, each inside the one before.
std::optional<Box> find_path(Bytes bytes, std::initializer_list<const char*> path) {
    std::optional<Box> box;
    for (const char* type : path) {
        box = child(box ? box->body : bytes, type);
        if (!box) return std::nullopt;
    }
    return box;
}

struct Track {
    uint32_t id = 0;
    uint32_t auxiliary_of = 0;  // 'auxl' reference, 0 for none
    bool pictures = false;      // handler 'pict'
    bool alpha = false;         // an auxiliary track of alpha
    int width = 0;
    int height = 0;
    Bytes av1c;  // whole boxes, to be copied
    Bytes colr;
    Bytes sample;
};

constexpr size_t VISUAL_SAMPLE_ENTRY_BYTES = 78;  // before the entry's own boxes
constexpr const char* ALPHA_URN = "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";

// The first sample's bytes in the file.
std::optional<Bytes> first_sample(Bytes file, Bytes stbl) {
    const auto stsz = child(stbl, "stsz");
    if (!stsz || stsz->body.size() < 12) return std::nullopt;
    uint64_t size = big_endian(&stsz->body[4], 4);
    if (size == 0) {
        if (big_endian(&stsz->body[8], 4) == 0 || stsz->body.size() < 16) return std::nullopt;
        size = big_endian(&stsz->body[12], 4);
    }
    uint64_t offset = 0;
    if (const auto stco = child(stbl, "stco"); stco && stco->body.size() >= 12 && big_endian(&stco->body[4], 4) > 0)
        offset = big_endian(&stco->body[8], 4);
    else if (const auto co64 = child(stbl, "co64"); co64 && co64->body.size() >= 16 && big_endian(&co64->body[4], 4) > 0)
        offset = big_endian(&co64->body[8], 8);
    else
        return std::nullopt;
    if (size == 0 || offset > file.size() || size > file.size() - offset) return std::nullopt;
    return file.subspan(size_t(offset), size_t(size));
}

std::optional<Track> read_track(Bytes file, const Box& trak) {
    Track track;
    const auto tkhd = child(trak.body, "tkhd");
    if (!tkhd || tkhd->body.size() < 24) return std::nullopt;
    track.id = uint32_t(big_endian(&tkhd->body[tkhd->body[0] == 1 ? 20 : 12], 4));
    if (const auto auxl = find_path(trak.body, {"tref", "auxl"}); auxl && auxl->body.size() >= 4)
        track.auxiliary_of = uint32_t(big_endian(&auxl->body[0], 4));
    const auto hdlr = find_path(trak.body, {"mdia", "hdlr"});
    if (!hdlr || hdlr->body.size() < 12) return std::nullopt;
    track.pictures = std::memcmp(&hdlr->body[8], "pict", 4) == 0;
    const auto stbl = find_path(trak.body, {"mdia", "minf", "stbl"});
    const auto stsd = stbl ? child(stbl->body, "stsd") : std::nullopt;
    if (!stsd || stsd->body.size() < 8) return std::nullopt;
    const auto entry = child(stsd->body.subspan(8), "av01");
    if (!entry || entry->body.size() < VISUAL_SAMPLE_ENTRY_BYTES) return std::nullopt;
    track.width = int(big_endian(&entry->body[24], 2));
    track.height = int(big_endian(&entry->body[26], 2));
    const Bytes properties = entry->body.subspan(VISUAL_SAMPLE_ENTRY_BYTES);
    const auto av1c = child(properties, "av1C");
    if (!av1c) return std::nullopt;
    track.av1c = av1c->whole;
    if (const auto colr = child(properties, "colr")) track.colr = colr->whole;
    if (const auto auxi = child(properties, "auxi"); auxi && auxi->body.size() >= 4) {
        const Bytes urn = auxi->body.subspan(4);
        track.alpha = urn.size() >= std::strlen(ALPHA_URN) && std::memcmp(urn.data(), ALPHA_URN, std::strlen(ALPHA_URN)) == 0;
    }
    const auto sample = first_sample(file, stbl->body);
    if (!sample) return std::nullopt;
    track.sample = *sample;
    return track;
}

// ---- writing the still file

struct Writer {
    std::vector<uint8_t> out;
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint32_t v) { u8(uint8_t(v >> 8)), u8(uint8_t(v)); }
    void u32(uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); }
    void text(const char* t) { out.insert(out.end(), t, t + std::strlen(t)); }
    void bytes(Bytes b) { out.insert(out.end(), b.begin(), b.end()); }
    // Opens a box (a full box with version and flags 0 when `full`); close() sets its size.
    size_t open(const char* type, bool full = false) {
        const size_t at = out.size();
        u32(0), text(type);
        if (full) u32(0);
        return at;
    }
    void close(size_t at) {
        const uint32_t size = uint32_t(out.size() - at);
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(size >> (24 - 8 * i));
    }
};

void write_infe(Writer& w, uint16_t item) {
    const size_t infe = w.out.size();
    w.u32(0), w.text("infe"), w.u32(0x02000000);  // version 2
    w.u16(item), w.u16(0), w.text("av01"), w.u8(0);
    w.close(infe);
}

std::vector<uint8_t> still_file(const Track& colour, const Track* alpha) {
    const uint16_t items = alpha ? 2 : 1;
    Writer w;
    size_t box = w.open("ftyp");
    w.text("avif"), w.u32(0), w.text("avif"), w.text("mif1"), w.text("miaf");
    w.close(box);
    const size_t meta = w.open("meta", true);
    box = w.open("hdlr", true);
    w.u32(0), w.text("pict"), w.u32(0), w.u32(0), w.u32(0), w.u8(0);
    w.close(box);
    box = w.open("pitm", true);
    w.u16(1);
    w.close(box);
    box = w.open("iloc", true);
    w.u8(0x44), w.u8(0), w.u16(items);  // 4-byte offsets and lengths, no base offset
    std::vector<size_t> offsets;
    for (uint16_t item = 1; item <= items; ++item) {
        w.u16(item), w.u16(0), w.u16(1);
        offsets.push_back(w.out.size());
        w.u32(0), w.u32(uint32_t((item == 1 ? colour : *alpha).sample.size()));
    }
    w.close(box);
    box = w.open("iinf", true);
    w.u16(items);
    for (uint16_t item = 1; item <= items; ++item) write_infe(w, item);
    w.close(box);
    if (alpha) {
        box = w.open("iref", true);
        const size_t auxl = w.open("auxl");
        w.u16(2), w.u16(1), w.u16(1);
        w.close(auxl);
        w.close(box);
    }
    const size_t iprp = w.open("iprp");
    box = w.open("ipco");
    // Properties 1 to 3 (or 2) for the colour item, then 4 to 6 for the alpha item.
    auto write_properties = [&](const Track& track, bool is_alpha) {
        const size_t ispe = w.open("ispe", true);
        w.u32(uint32_t(track.width)), w.u32(uint32_t(track.height));
        w.close(ispe);
        w.bytes(track.av1c);
        if (is_alpha) {
            const size_t auxc = w.open("auxC", true);
            w.text(ALPHA_URN), w.u8(0);
            w.close(auxc);
        } else if (!track.colr.empty()) {
            w.bytes(track.colr);
        }
    };
    write_properties(colour, false);
    const uint8_t colour_properties = colour.colr.empty() ? 2 : 3;
    if (alpha) write_properties(*alpha, true);
    w.close(box);
    box = w.open("ipma", true);
    w.u32(items);
    w.u16(1), w.u8(colour_properties);
    for (uint8_t p = 1; p <= colour_properties; ++p) w.u8(p == 2 ? 0x80 | p : p);  // av1C is essential
    if (alpha) {
        w.u16(2), w.u8(3);
        for (uint8_t p = 1; p <= 3; ++p) w.u8(uint8_t(p == 2 ? 0x80 : 0) | uint8_t(colour_properties + p));
    }
    w.close(box);
    w.close(iprp);
    w.close(meta);
    box = w.open("mdat");
    for (uint16_t item = 1; item <= items; ++item) {
        const uint32_t at = uint32_t(w.out.size());
        for (int i = 0; i < 4; ++i) w.out[offsets[item - 1] + i] = uint8_t(at >> (24 - 8 * i));
        w.bytes((item == 1 ? colour : *alpha).sample);
    }
    w.close(box);
    return w.out;
}

}  // namespace

std::optional<std::vector<uint8_t>> still_from_first_frame(std::span<const uint8_t> bytes) {
    const auto moov = child(bytes, "moov");
    if (!moov) return std::nullopt;
    std::vector<Track> tracks;
    for (const Box& box : boxes_in(moov->body))
        if (std::memcmp(box.type, "trak", 4) == 0)
            if (auto track = read_track(bytes, box)) tracks.push_back(*track);
    for (const Track& colour : tracks) {
        if (!colour.pictures || colour.auxiliary_of != 0) continue;
        const Track* alpha = nullptr;
        for (const Track& other : tracks)
            if (other.alpha && other.auxiliary_of == colour.id && !alpha) alpha = &other;
        // A still file's items and their sizes are 32-bit; the sample is in a file read whole.
        return still_file(colour, alpha);
    }
    return std::nullopt;
}
