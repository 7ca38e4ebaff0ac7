// Desktop scale: how many device pixels a logical pixel spans, kept as a
// fraction so that fractional scales map exactly (2/1 on a GTK desktop at scale
// 2, 3/2 on Windows at 150 %). The game's numbers are logical pixels;
// framebuffers and images are device pixels. A logical length or position maps
// to device pixels rounded down, each on its own: equal logical sizes give equal
// device sizes wherever they lie (so tiles stay interchangeable), and views a
// logical pixel apart or more never overlap on the device.
#pragma once

struct Scale {
    int device = 1;   // device pixels
    int logical = 1;  // per this many logical pixels; always in lowest terms
    bool operator==(const Scale&) const = default;
};

constexpr Scale UNSCALED{1, 1};

// The scale device / logical in lowest terms; anything below 1 (or not
// positive) counts as 1, since a desktop never shows fewer device pixels than
// logical ones.
Scale make_scale(int device, int logical);
// floor(length * scale).
int to_device(int logical_length, Scale scale);
// The logical length whose device length this is: the inverse of to_device,
// ceil(length / scale).
int to_logical(int device_length, Scale scale);
bool is_unscaled(Scale scale);
