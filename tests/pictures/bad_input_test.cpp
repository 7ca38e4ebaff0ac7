// Files the player might choose that are no picture, or hostile ones: each
// fails at once and cleanly, or loads what can be read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

#include "fixtures.h"
#include "reference_decoders.h"
#include "tests/pictures/declared_sizes.h"
#include "media/files/picture_limits.h"
#include "media/pictures.h"
#include "rules/board.h"

namespace {

std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// The byte at jpeg_frame_offset is overwritten with 12 in an otherwise valid 16 x 16 baseline
// JPEG, and the case list expects that file to be refused.
std::vector<uint8_t> twelve_bit_jpeg() {
    auto jpeg = encode_jpeg(photo_like(16, 16, 24));
    jpeg[jpeg_frame_offset(jpeg)] = 12;
    return jpeg;
}

// Opening a FIFO for reading blocks until a writer appears, and this case expects
// load_picture_file to return false, so the loader has to turn the FIFO away without waiting for
// data.
std::string fifo() {
    const std::string path = scratch_folder() + "/pipe.png";
    mkfifo(path.c_str(), 0600);
    return path;
}

// truncate grows the file to one byte over MAX_PICTURE_FILE_BYTES without writing that much data,
// because the added range reads as zeros. The valid JPEG at its start stays intact, so only the
// file's size can make the load fail.
std::string sparse_file_over_limit() {
    const std::string path = write_file("huge.jpg", encode_jpeg(photo_like(16, 16, 24)));
    EXPECT_EQ(truncate(path.c_str(), MAX_PICTURE_FILE_BYTES + 1), 0);
    return path;
}

// The sequence-only AVIF fixture with every box of a type renamed 'free', or its first
// chunk's offset (in the colour track's 'stco') moved past the file's end.
std::vector<uint8_t> sequence_without(const std::string& type) {
    auto avif = fixture_bytes("sequence-only.avif");
    // Each match is overwritten with four bytes, so type must be four bytes long. The search
    // resumes at the renamed spot, which now reads 'free', so each occurrence is renamed once and
    // the loop moves on.
    for (auto at = avif.begin(); (at = std::search(at, avif.end(), type.begin(), type.end())) != avif.end();)
        std::copy_n("free", 4, at);
    return avif;
}

std::vector<uint8_t> sequence_frame_beyond_the_end() {
    auto avif = fixture_bytes("sequence-only.avif");
    const std::string stco = "stco";
    // The first chunk offset in the first 'stco' starts 12 bytes after the type: 4 for the type, 4
    // for version and flags, and 4 for the entry count.
    const size_t at = size_t(std::search(avif.begin(), avif.end(), stco.begin(), stco.end()) - avif.begin()) + 12;
    // The offset points 8 bytes before the file's end, so a frame longer than 8 bytes runs past
    // it.
    const uint32_t beyond = uint32_t(avif.size()) - 8;
    // Written big-endian: i = 0 stores bits 24 to 31, and i = 3 stores bits 0 to 7.
    for (int i = 0; i < 4; ++i) avif[at + i] = uint8_t(beyond >> (24 - 8 * i));
    return avif;
}

// Each case makes its file only when its path lambda runs inside the loop, just before its own
// load. This is why cases can reuse names such as big.png. The PNG cases show where the size limit
// falls: 12000 x 12000 loads because it is averaged while read, while 20000 x 20000 and larger are
// refused.
TEST(BadInput, FailsCleanlyOrLoadsWhatCanBeRead) {
    const auto png = encode_png(photo_like(32, 32, 24));
    const auto jpeg = encode_jpeg(photo_like(32, 32, 24));
    const struct {
        const char* name;
        std::function<std::string()> path;
        // true when the file is expected to load, false when load_picture_file must return false.
        bool loads;
    } cases[] = {
        {"missing file", [] { return scratch_folder() + "/none.jpg"; }, false},
        {"empty file", [] { return write_file("empty.png", {}); }, false},
        {"directory", [] { return scratch_folder(); }, false},
        {"FIFO without writer", fifo, false},
        {"device", [] { return std::string("/dev/zero"); }, false},
        {"file over the size limit", sparse_file_over_limit, false},
        {"text named .png", [] { return write_file("notes.png", text("just some words\n")); }, false},
        {"PNG named .jpg", [&] { return write_file("really.jpg", png); }, true},
        {"JPEG named .bmp", [&] { return write_file("really.bmp", jpeg); }, true},
        {"signature then garbage", [] { return write_file("x.png", text("\x89PNG\r\n\x1a\ngarbage garbage")); }, false},
        {"garbage after FF D8", [] { return write_file("x.jpg", text("\xFF\xD8 this is not a picture at all")); }, false},
        {"bitmap header only", [] { return write_file("x.bmp", text("BM")); }, false},
        {"12-bit JPEG", [] { return write_file("deep.jpg", twelve_bit_jpeg()); }, false},
        {"JPEG declaring 65000 x 65000", [] { return write_file("big.jpg", jpeg_declaring(65000, 65000)); }, false},
        {"PNG declaring 60000 x 60000", [] { return write_file("big.png", png_declaring(60000, 60000)); }, false},
        {"PNG declaring 20000 x 20000", [] { return write_file("big.png", png_declaring(20000, 20000)); }, false},
        {"PNG declaring 12000 x 12000, averaged while read", [] { return write_file("big.png", png_declaring(12000, 12000)); }, true},
        {"PNG declaring 2^31 - 1 wide", [] { return write_file("wide.png", png_declaring(0x7FFFFFFF, 1)); }, false},
        {"bitmap declaring 60000 x 60000", [] { return write_file("big.bmp", bmp_declaring(60000, 60000)); }, false},
        {"bitmap declaring a negative width", [] { return write_file("neg.bmp", bmp_declaring(-16, 16)); }, false},
        {"AVIF sequence without tracks", [] { return write_file("s.avif", sequence_without("trak")); }, false},
        {"AVIF sequence whose first frame lies past the end",
         [] { return write_file("s.avif", sequence_frame_beyond_the_end()); }, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load_picture_file(c.path()), c.loads) << c.name;
    }
}

// A file cut short loads; the working picture's top matches the whole file's,
// and the part that no data reached is black.
TEST(BadInput, TruncatedFilesLoadWithBlackRowsAtTheBottom) {
    // 1600 x 1200 gives both encoders enough data that half the bytes still covers the top rows.
    const Image picture = photo_like(1600, 1200, 24);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"baseline JPEG", encode_jpeg(picture)},
        {"PNG", encode_png(picture)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load_picture_file(write_file("whole", c.bytes)));
        // The comparison is made on the scaled working picture, so both loads go through
        // scale_working_picture before their image is taken.
        scale_working_picture();
        const auto whole = image_at(WORKING_PICTURE);
        // Only the first half of the encoded bytes is kept, so the decoder runs out of data
        // partway down the picture.
        const std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + c.bytes.size() / 2);
        ASSERT_TRUE(load_picture_file(write_file("cut", cut)));
        scale_working_picture();
        const auto loaded = image_at(WORKING_PICTURE);
        const size_t stride = row_bytes(*loaded);
        // The first 50 rows must equal the whole file's. Rows 50 to 250 are not compared, so the
        // test does not depend on exactly where the decoded data stops.
        EXPECT_TRUE(std::equal(&loaded->pixels[0], &loaded->pixels[stride * 50], &whole->pixels[0]));
        // Rows 250 to 300 must be pure black, which needs a working picture at least 300 rows
        // tall.
        EXPECT_TRUE(std::all_of(&loaded->pixels[stride * 250], &loaded->pixels[stride * 300], [](uint8_t v) { return v == 0; }));
    }
}

}  // namespace
