// The committed WebP/HEIC/AVIF fixtures, and Debian's own command-line decoders
// (dwebp, heif-convert, avifdec) run on them, to compare our decoding with.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"

// tests/fixtures/pictures/NAME in the source tree.
std::string fixture_path(const std::string& name);
std::vector<uint8_t> fixture_bytes(const std::string& name);

// The tools of those named that are not on the PATH, separated by blanks.
std::string missing_tools(const std::vector<std::string>& tools);
// Whether a test whose tools are missing must fail instead of being skipped: set
// (TESSAROO_NO_SKIPS) by the test command, which installs every tool first.
bool skips_forbidden();

// Skips the test when a tool is missing, or fails it where skips are forbidden.
#define SKIP_WITHOUT_TOOLS(...)                                                          \
    do {                                                                                \
        if (const std::string missing = missing_tools({__VA_ARGS__}); !missing.empty()) { \
            if (skips_forbidden()) FAIL() << "missing tools: " << missing;              \
            GTEST_SKIP() << "needs " << missing << " (tools/install-deps.sh --test)";    \
        }                                                                               \
    } while (false)
// The file decoded by `tool` ("dwebp", "heif-convert" or "avifdec") as 8-bit RGB
// or RGBA; nothing when the tool fails. dwebp always gives RGBA.
std::optional<Image> decode_with(const std::string& tool, const std::string& path);
// The output of a command line, with its exit status; used for picture-check.
std::string output_of(const std::string& command);

// Greatest difference of any sample, over the channels both images have.
int largest_difference(const Image& a, const Image& b);
