#include "icons/png_codec.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace zelto::icons {
namespace {

// libpng's simplified API reports errors through return values instead of longjmp, which
// would skip C++ destructors. The guard releases libpng's internal state on every exit path;
// png_image_free is a no-op once libpng has already released it.
class PngImage {
 public:
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  png_image* get() { return &image_; }
  png_image* operator->() { return &image_; }

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + ": " + image_.message);
  }

 private:
  png_image image_{};
};

}  // namespace

std::vector<std::uint8_t> encode_png(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    throw std::invalid_argument("encode_png: pixel buffer does not match the dimensions");
  }
  PngImage png;
  png->width = static_cast<png_uint_32>(image.width);
  png->height = static_cast<png_uint_32>(image.height);
  png->format = PNG_FORMAT_RGBA;

  // First call measures, second call writes; libpng never allocates the output for us.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(png.get(), nullptr, &size, 0, image.pixels.data(), 0, nullptr) ==
      0) {
    png.fail("cannot size PNG");
  }
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(png.get(), out.data(), &size, 0, image.pixels.data(), 0, nullptr) ==
      0) {
    png.fail("cannot encode PNG");
  }
  out.resize(size);
  return out;
}

RgbaImage decode_png_file(const std::filesystem::path& path) {
  PngImage png;
  if (png_image_begin_read_from_file(png.get(), path.c_str()) == 0) {
    png.fail("cannot read " + path.string());
  }
  png->format = PNG_FORMAT_RGBA;
  RgbaImage image;
  image.width = static_cast<int>(png->width);
  image.height = static_cast<int>(png->height);
  image.pixels.resize(PNG_IMAGE_SIZE(*png.get()));
  if (png_image_finish_read(png.get(), nullptr, image.pixels.data(), 0, nullptr) == 0) {
    png.fail("cannot decode " + path.string());
  }
  return image;
}

}  // namespace zelto::icons
