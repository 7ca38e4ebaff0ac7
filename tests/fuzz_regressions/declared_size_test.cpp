// Tiny files whose headers declare huge pictures: each fails, or loads and
// reaches the board, within bounded memory. The peak of the heap is counted by
// this program's own malloc (heap_peak.h), so libjpeg's, libpng's and SDL's
// allocations count as well as ours; and each load runs again in a child process
// whose address space is capped, where an allocation beyond the cap must fail
// cleanly instead of ending the process.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/picture_input.h"
#include "tests/fuzz_regressions/heap_peak.h"
#include "tests/pictures/declared_sizes.h"
#include "tests/pictures/fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t MEMORY_BOUND = 64 << 20;

void put_be32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

void put_le32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> 8 * i);
}

// A small lossy (VP8) or lossless (VP8L) WebP whose frame header then claims
// width x height (each at most 16,383, the format's limit).
Bytes webp_declaring(int width, int height, bool lossless) {
    Bytes webp = encode_webp(photo_like(48, 32, 24), lossless);
    constexpr size_t FRAME = 20;  // after the RIFF header and the chunk header
    if (lossless) {
        const uint32_t rest = uint32_t(webp[FRAME + 4] >> 4) << 28;  // alpha hint and version
        put_le32(webp, FRAME + 1, uint32_t(width - 1) | uint32_t(height - 1) << 14 | rest);
    } else {
        webp[FRAME + 6] = uint8_t(width), webp[FRAME + 7] = uint8_t(width >> 8);
        webp[FRAME + 8] = uint8_t(height), webp[FRAME + 9] = uint8_t(height >> 8);
    }
    return webp;
}

Bytes fixture(const std::string& name) {
    std::ifstream in(std::string(TESSAROO_SOURCE_DIR) + "/tests/fixtures/pictures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The animation fixture (its first frame smaller than the canvas) with its
// canvas claimed as width x height.
Bytes webp_canvas_declaring(int width, int height) {
    Bytes webp = fixture("animated-offset.webp");
    constexpr size_t CANVAS = 24;  // in the VP8X chunk: 24-bit width - 1, then height - 1
    for (int i = 0; i < 3; ++i)
        webp[CANVAS + i] = uint8_t((width - 1) >> 8 * i), webp[CANVAS + 3 + i] = uint8_t((height - 1) >> 8 * i);
    return webp;
}

// The plain HEIC fixture whose 'ispe' property claims width x height.
Bytes heic_declaring(int width, int height) {
    Bytes heic = fixture("lossy.heic");
    const std::string type = "ispe";
    const size_t at = size_t(std::search(heic.begin(), heic.end(), type.begin(), type.end()) - heic.begin());
    put_be32(heic, at + 8, uint32_t(width));  // after the type, version and flags
    put_be32(heic, at + 12, uint32_t(height));
    return heic;
}

// The sequence-only AVIF fixture (tracks only) whose colour track claims width
// x height, in its track header and its sample entry alike.
Bytes avif_sequence_declaring(int width, int height) {
    Bytes avif = fixture("sequence-only.avif");
    const std::string tkhd = "tkhd", stsd = "stsd", entry = "av01";
    const size_t track = size_t(std::search(avif.begin(), avif.end(), tkhd.begin(), tkhd.end()) - avif.begin());
    const size_t version = track + 4;  // version 1: 64-bit times; the size is 16.16 fixed point at the end
    const size_t size_at = version + (avif[version] == 1 ? 88 : 76);
    put_be32(avif, size_at, uint32_t(width) << 16);
    put_be32(avif, size_at + 4, uint32_t(height) << 16);
    const auto descriptions = std::search(avif.begin(), avif.end(), stsd.begin(), stsd.end());
    const size_t sample = size_t(std::search(descriptions, avif.end(), entry.begin(), entry.end()) - avif.begin());
    avif[sample + 28] = uint8_t(width >> 8), avif[sample + 29] = uint8_t(width);  // after 24 bytes of the entry
    avif[sample + 30] = uint8_t(height >> 8), avif[sample + 31] = uint8_t(height);
    return avif;
}

// What becomes of the player's file: refused (by the limits on the declared
// size, or, for WebP, whose decoder takes no truncated frame, for want of the
// rest of the file), or a picture that loads, the missing rest filled in.
enum class Declared { REFUSED, LOADS };

struct HugeHeader {
    const char* name;
    std::function<Bytes()> make;
    bool as_builtin_too;   // also decoded whole, as the built-in picture is
    Declared declared;
};

void PrintTo(const HugeHeader& header, std::ostream* out) { *out << header.name; }

// The count sees blocks from operator new and from a shared library's malloc
// alike, and only while they are live.
TEST(HeapPeak, CountsEveryBlockLiveDuringTheWork) {
    constexpr size_t MIB = 1 << 20;
    const size_t ours = heap_peak_during([] {
        std::vector<uint8_t> block(8 * MIB, 1);
        volatile uint8_t last = block.back();
        (void)last;
    });
    EXPECT_GE(ours, 8 * MIB);
    EXPECT_LT(ours, 9 * MIB);
    const size_t library = heap_peak_during([] { SDL_free(SDL_malloc(16 * MIB)); });
    EXPECT_GE(library, 16 * MIB);
    EXPECT_LT(library, 17 * MIB);
    const size_t in_turn = heap_peak_during([] {
        SDL_free(SDL_malloc(4 * MIB));
        SDL_free(SDL_malloc(4 * MIB));
    });
    EXPECT_LT(in_turn, 5 * MIB);
}

// The largest square within the readers' area limit: accepted, so the loader
// streams or scales while decoding and must not hold the whole picture.
constexpr int LARGEST_ACCEPTED_SIDE = 11'313;

// Headers whose load stays within the heap bound.
const std::vector<HugeHeader>& bounded_headers() {
    static const std::vector<HugeHeader> headers = {
        {"jpeg_baseline_65535", [] { return jpeg_declaring(65'535, 65'535, false); }, true, Declared::REFUSED},
        {"jpeg_progressive_65535", [] { return jpeg_declaring(65'535, 65'535, true); }, true, Declared::REFUSED},
        {"jpeg_65500_the_decoders_largest", [] { return jpeg_declaring(65'500, 65'500, false); }, true,
         Declared::REFUSED},
        {"png_rgb_65535", [] { return png_declaring(65'535, 65'535, false, false); }, true, Declared::REFUSED},
        {"png_rgba_interlaced_65535", [] { return png_declaring(65'535, 65'535, true, true); }, true,
         Declared::REFUSED},
        {"bmp_24bit_65535", [] { return bmp_declaring(65'535, 65'535, 24); }, true, Declared::REFUSED},
        {"bmp_32bit_top_down_65535", [] { return bmp_declaring(65'535, -65'535, 32); }, true, Declared::REFUSED},
        {"jpeg_baseline_largest_accepted",
         [] { return jpeg_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, false); }, false, Declared::LOADS},
        {"jpeg_progressive_largest_accepted",
         [] { return jpeg_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, true); }, false, Declared::LOADS},
        {"png_rgb_largest_accepted",
         [] { return png_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, false, false); }, false,
         Declared::LOADS},
        {"png_rgba_largest_accepted",
         [] { return png_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, true, false); }, false,
         Declared::LOADS},
        {"webp_lossy_16383", [] { return webp_declaring(16'383, 16'383, false); }, true, Declared::REFUSED},
        {"webp_lossless_16383", [] { return webp_declaring(16'383, 16'383, true); }, true, Declared::REFUSED},
        {"webp_animation_canvas_16383", [] { return webp_canvas_declaring(16'383, 16'383); }, true,
         Declared::REFUSED},
        {"heic_65535", [] { return heic_declaring(65'535, 65'535); }, true, Declared::REFUSED},
        {"heic_largest_accepted", [] { return heic_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE); }, false,
         Declared::LOADS},
        {"avif_sequence_65535", [] { return avif_sequence_declaring(65'535, 65'535); }, true, Declared::REFUSED},
        {"avif_sequence_largest_accepted",
         [] { return avif_sequence_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE); }, false,
         Declared::LOADS},
    };
    return headers;
}

// The load of one file as the game loads the player's picture, and also as the
// built-in picture is decoded where marked.
struct Loaded {
    bool player_file_made = false;
    bool whole = true;  // every picture made reached the board whole
};

Loaded load(const HugeHeader& header, const Bytes& bytes) {
    const PathOutcome player_file = feed_as_player_file(bytes);
    Loaded loaded{player_file.made, player_file.board_whole};
    if (header.as_builtin_too) loaded.whole = feed_as_builtin(bytes).board_whole && loaded.whole;
    return loaded;
}

void expect_declared_outcome(const HugeHeader& header, const Loaded& loaded) {
    EXPECT_TRUE(loaded.whole);
    EXPECT_EQ(loaded.player_file_made, header.declared == Declared::LOADS)
        << (loaded.player_file_made ? "loaded, though the declared size is beyond the limits"
                                    : "refused, though the declared size is within the limits");
}

const auto header_name = [](const testing::TestParamInfo<HugeHeader>& info) { return std::string(info.param.name); };

class BoundedLoadTest : public testing::TestWithParam<HugeHeader> {};

TEST_P(BoundedLoadTest, StaysWithinTheHeapBound) {
    const Bytes bytes = GetParam().make();
    Loaded loaded;
    const size_t peak = heap_peak_during([&] { loaded = load(GetParam(), bytes); });
    expect_declared_outcome(GetParam(), loaded);
    EXPECT_LE(peak, MEMORY_BOUND) << "peak of the heap " << (peak >> 20) << " MiB";
    RecordProperty("heap_peak_kib", std::to_string(peak >> 10));
}

INSTANTIATE_TEST_SUITE_P(DeclaredSizes, BoundedLoadTest, testing::ValuesIn(bounded_headers()), header_name);

// AddressSanitizer reserves more address space than any cap allows: the capped
// loads run in the other builds.
#ifndef __SANITIZE_ADDRESS__

// Headers within the limit whose load holds the whole declared picture (the
// platform's bitmap reader, an interlaced PNG, the built-in picture's decoding):
// hundreds of megabytes, so under a capped address space they must fail cleanly.
const std::vector<HugeHeader>& whole_picture_headers() {
    static const std::vector<HugeHeader> headers = {
        {"bmp_24bit_largest_accepted",
         [] { return bmp_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, 24); }, false, Declared::LOADS},
        {"bmp_32bit_largest_accepted",
         [] { return bmp_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, 32); }, false, Declared::LOADS},
        {"png_rgba_interlaced_largest_accepted",
         [] { return png_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, true, true); }, false,
         Declared::LOADS},
        {"jpeg_as_builtin_largest_accepted",
         [] { return jpeg_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, false); }, true, Declared::LOADS},
        {"webp_animation_canvas_largest_accepted",
         [] { return webp_canvas_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE); }, true, Declared::LOADS},
        {"webp_lossy_largest_accepted_as_builtin",
         [] { return webp_declaring(LARGEST_ACCEPTED_SIDE, LARGEST_ACCEPTED_SIDE, false); }, true, Declared::LOADS},
    };
    return headers;
}

class CappedLoadTest : public testing::TestWithParam<HugeHeader> {};

// Address space mapped by this process now, in bytes.
size_t mapped_bytes() {
    unsigned long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (fscanf(statm, "%lu", &pages) != 1) pages = 0;
    fclose(statm);
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

// In a child whose address space may grow by no more than the bound, every
// allocation beyond it fails: the load must then fail or succeed cleanly, not
// end the process.
TEST_P(CappedLoadTest, FailsOrSucceedsCleanly) {
    const Bytes bytes = GetParam().make();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit cap{mapped_bytes() + MEMORY_BOUND, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
        void* volatile beyond_the_cap = malloc(2 * MEMORY_BOUND);
        if (beyond_the_cap) _exit(4);
        _exit(load(GetParam(), bytes).whole ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 4) << "the cap on the address space is not in force";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a picture was made but did not reach the board whole";
}

INSTANTIATE_TEST_SUITE_P(DeclaredSizes, CappedLoadTest, testing::ValuesIn(bounded_headers()), header_name);
INSTANTIATE_TEST_SUITE_P(WholePicture, CappedLoadTest, testing::ValuesIn(whole_picture_headers()), header_name);

#endif

}  // namespace
