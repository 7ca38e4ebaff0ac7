// Small real pictures whose headers then claim another size: what a hostile or
// damaged file looks like to a reader. Shared by the bad-input tests and the
// memory-bound tests of declared sizes.
#pragma once

#include <cstdint>
#include <vector>

// A baseline or progressive JPEG whose frame header claims width x height.
std::vector<uint8_t> jpeg_declaring(int width, int height, bool progressive = false);
// An RGB or RGBA PNG whose header chunk claims width x height, its checksum made
// right again so that the header itself is accepted.
std::vector<uint8_t> png_declaring(uint32_t width, uint32_t height, bool alpha = false,
                                   bool interlaced = false);
// A bitmap whose header claims width x height (a negative height: top-down).
std::vector<uint8_t> bmp_declaring(int32_t width, int32_t height, int bits = 24);
