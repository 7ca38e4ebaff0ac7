// The peak of the heap while some work runs, counted by this program's own
// malloc, which wraps the C library's and so sees every allocation: operator
// new's, libjpeg's, libpng's, zlib's and SDL's alike. Under AddressSanitizer,
// which brings its own malloc, counted by its allocation hooks instead.
#pragma once

#include <cstddef>
#include <functional>

// Bytes by which the heap grew above what was live when `work` began, at its highest.
size_t heap_peak_during(const std::function<void()>& work);
