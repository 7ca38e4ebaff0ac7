// The numbered image store. Images are held by shared pointer so that a view
// keeps the picture it was given after the store replaces the number.
#include "platform/image.h"

#include <limits>
#include <map>

namespace {

// Images are keyed by number. A view holding the pointer keeps its picture alive after the number
// is replaced or freed.
std::map<int, std::shared_ptr<const Image>> images;

}  // namespace

std::optional<Image> make_blank_image(int width, int height, int depth) {
    if (width <= 0 || height <= 0 || (depth != 24 && depth != 32)) return std::nullopt;
    const size_t bytes = size_t(width) * size_t(height) * size_t(depth / 8);
    // Dividing back recovers the width only if the multiplication did not wrap; a wrapped product
    // gives nothing.
    if (bytes / size_t(height) / size_t(depth / 8) != size_t(width)) return std::nullopt;
    // The scale stays UNSCALED here; callers that make images for the screen set it.
    Image image{width, height, depth, {}};
    try {
        image.pixels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return image;
}

void put_image(int number, Image image) {
    images[number] = std::make_shared<const Image>(std::move(image));
}

std::shared_ptr<const Image> image_at(int number) {
    auto found = images.find(number);
    return found == images.end() ? nullptr : found->second;
}

bool create_black_image(int number, int width, int height) {
    const Scale scale = picture_scale();
    // The logical size is turned into device pixels at picture_scale, and the image is tagged with
    // that scale so its size can be read back as logical.
    auto image = make_blank_image(to_device(width, scale), to_device(height, scale), 24);
    if (!image) return false;
    image->scale = scale;
    put_image(number, std::move(*image));
    return true;
}

int image_width(int number) {
    auto image = image_at(number);
    // A number with no image gives 0.
    return image ? logical_width(*image) : 0;
}

int image_height(int number) {
    auto image = image_at(number);
    return image ? logical_height(*image) : 0;
}

void free_image(int number) { images.erase(number); }

void free_all_images() { images.clear(); }
