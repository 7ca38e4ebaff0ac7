// libheif's objects held by unique pointers that release them.
#pragma once

#include <libheif/heif.h>

#include <memory>

// One deleter overloaded per libheif type, so Owned<T> calls the matching free or release function
// for its pointer type; a null pointer is never passed, as unique_ptr skips the deleter then.
struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(const heif_image* image) const { heif_image_release(image); }
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
    void operator()(heif_color_profile_nclx* profile) const { heif_nclx_color_profile_free(profile); }
};
template <typename T>
using Owned = std::unique_ptr<T, HeifFree>;

