// An AVIF image sequence without a still picture ('avis', tracks only): its
// first frame wrapped as a still AVIF, which libheif reads like any other.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The still picture of the first frame of the first colour track; nothing when
// the file has no such track or its boxes do not hold together.
std::optional<std::vector<uint8_t>> still_from_first_frame(std::span<const uint8_t> bytes);
