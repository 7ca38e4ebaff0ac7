// The committed WebP/HEIC/AVIF fixtures, and Debian's own command-line decoders
// (dwebp, heif-convert, avifdec) run on them, to compare our decoding with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"

// tests/fixtures/pictures/NAME in the source tree.
std::string fixture_path(const std::string& name);
std::vector<uint8_t> fixture_bytes(const std::string& name);

// True when every named program is on the PATH.
bool tools_installed(const std::vector<std::string>& tools);
// The file decoded by `tool` ("dwebp", "heif-convert" or "avifdec") as 8-bit RGB
// or RGBA; nothing when the tool fails. dwebp always gives RGBA.
std::optional<Image> decode_with(const std::string& tool, const std::string& path);
// The output of a command line, with its exit status; used for picture-check.
std::string output_of(const std::string& command);

// Greatest difference of any sample, over the channels both images have.
int largest_difference(const Image& a, const Image& b);
