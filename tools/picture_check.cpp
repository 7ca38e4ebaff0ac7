// picture-check [--whole | --decoded] FILE [OUT.pam]: loads FILE as the game
// loads the player's picture, prints "ok WIDTHxHEIGHT DEPTH" (the size as decoded
// and upright, before scaling) or "fail", and optionally writes the 400 x 300
// working picture as a PAM file. With --whole the picture is decoded at its full
// size and then scaled, as the built-in picture is, never reduced while decoded;
// with --decoded it is decoded so and written at its own size, unscaled.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/files/picture_file.h"
#include "media/pictures.h"
#include "media/resampling/scaling.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The arguments as UTF-8, as the game's paths are. Windows hands main() its
// arguments in the ANSI code page, which cannot name every file: there they
// are read from the UTF-16 command line instead.
std::vector<std::string> arguments_of(int argc, char** argv) {
#ifdef _WIN32
    (void)argv;
    std::vector<std::string> arguments;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 0; wide && i < argc; ++i) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(size_t(std::max(length, 1)), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr, nullptr);
        argument.pop_back();  // the terminating zero
        arguments.push_back(argument);
    }
    LocalFree(wide);
    return arguments;
#else
    return {argv, argv + argc};
#endif
}

bool write_pam(const Image& image, const std::string& path) {
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    out << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height << "\nDEPTH "
        << channels_of(image) << "\nMAXVAL 255\nTUPLTYPE " << (image.depth == 32 ? "RGB_ALPHA" : "RGB")
        << "\nENDHDR\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
    return bool(out);
}

// The picture decoded whole, as the built-in picture is, then scaled.
bool load_whole(const std::string& path, PictureSize& decoded) {
    const auto bytes = read_picture_file(path);
    if (!bytes) return false;
    auto picture = decode_picture(*bytes);
    if (!picture) return false;
    decoded = {picture->width, picture->height};
    put_image(WORKING_PICTURE, std::move(*picture));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments = arguments_of(argc, argv);
    const std::string option = arguments.size() > 1 && arguments[1].starts_with("--") ? arguments[1] : "";
    const bool unscaled = option == "--decoded", whole = option == "--whole" || unscaled;
    if (!option.empty()) arguments.erase(arguments.begin() + 1);
    if ((!option.empty() && !whole) || arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: picture-check [--whole | --decoded] FILE [OUT.pam]\n");
        return 2;
    }
    init_picture_readers();
    PictureSize decoded;
    if (whole ? !load_whole(arguments[1], decoded) : !load_picture_file(arguments[1])) {
        std::printf("fail\n");
        return 1;
    }
    if (!whole) decoded = loaded_picture_size();
    if (!unscaled) scale_working_picture();
    const auto working = image_at(WORKING_PICTURE);
    std::printf("ok %dx%d %d\n", decoded.width, decoded.height, working->depth);
    if (arguments.size() == 3 && !write_pam(*working, arguments[2])) {
        std::fprintf(stderr, "cannot write %s\n", arguments[2].c_str());
        return 1;
    }
    return 0;
}
