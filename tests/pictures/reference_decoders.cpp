/*
 * Helpers for comparing the program's decoders with outside command-line decoders: they locate
 * fixture files, report which tools are missing from the PATH, run a tool on a file and read back
 * what it wrote, and measure the largest sample difference between two images. decode_with runs
 * the tool through the shell into a file in scratch_folder(), then reads that file. dwebp writes
 * PAM, which read_pam parses. The other tools write PNG, which goes through the program's own
 * read_png.
 */
#include "reference_decoders.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fixtures.h"
#include "media/png/png_reader.h"

namespace {

// Single quotes keep a path containing blanks as one shell word.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A PAM file as dwebp writes it: a text header ending in ENDHDR, then samples.
std::optional<Image> read_pam(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    int width = 0, height = 0, depth = 0;
    // Header words are read until ENDHDR. The in.get() that follows drops the single separator so
    // that the read starts at the samples.
    for (std::string word; in >> word && word != "ENDHDR";) {
        if (word == "WIDTH") in >> width;
        if (word == "HEIGHT") in >> height;
        if (word == "DEPTH") in >> depth;
    }
    in.get();
    // DEPTH 3 or 4 channels becomes 24 or 32 bits. Any other depth, or a short read of the
    // samples, gives nothing.
    if (depth != 3 && depth != 4) return std::nullopt;
    auto image = make_blank_image(width, height, depth * 8);
    if (!image || !in.read(reinterpret_cast<char*>(image->pixels.data()), std::streamsize(image->pixels.size())))
        return std::nullopt;
    return image;
}

}  // namespace

std::string fixture_path(const std::string& name) {
    return std::string(TESSAROO_SOURCE_DIR) + "/tests/fixtures/pictures/" + name;
}

std::vector<uint8_t> fixture_bytes(const std::string& name) {
    std::ifstream in(fixture_path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string missing_tools(const std::vector<std::string>& tools) {
    std::string missing;
    for (const auto& tool : tools)
        if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0)
            missing += (missing.empty() ? "" : " ") + tool;
    return missing;
}

// Any value, even an empty one, forbids skips.
bool skips_forbidden() { return std::getenv("TESSAROO_NO_SKIPS") != nullptr; }

std::optional<Image> decode_with(const std::string& tool, const std::string& path) {
    const std::string out = scratch_folder() + (tool == "dwebp" ? "/out.pam" : "/out.png");
    std::string command = tool == "dwebp"          ? "dwebp -quiet -pam " + quoted(path) + " -o " + quoted(out)
                          : tool == "avifdec"      ? "avifdec -d 8 " + quoted(path) + " " + quoted(out)
                                                   : "heif-convert " + quoted(path) + " " + quoted(out);
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
    if (tool == "dwebp") return read_pam(out);
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    return read_png(png);
}

std::string output_of(const std::string& command) {
    std::string text;
    // Only standard output is collected, at most 255 bytes per fgets. The text is empty if the
    // pipe cannot open.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

int largest_difference(const Image& a, const Image& b) {
    const int shared = std::min(channels_of(a), channels_of(b));
    int largest = 0;
    // The loop runs over a's pixel count, so b must have at least as many pixels. RGBA against RGB
    // compares 3 channels.
    for (size_t p = 0; p < size_t(a.width) * a.height; ++p)
        for (int c = 0; c < shared; ++c)
            largest = std::max(largest, std::abs(int(a.pixels[p * channels_of(a) + c]) - int(b.pixels[p * channels_of(b) + c])));
    return largest;
}
