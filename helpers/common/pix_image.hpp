// Leptonica image operations of the helpers: load with size limits, flatten to RGB, crop,
// enlarge by pixel replication, PNG encoding. Leptonica's messages are silenced.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "common/image_limits.hpp"
#include "records/ocr_records.hpp"

struct Pix;

namespace pw::helpers {

struct PixDeleter {
  void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// Keeps Leptonica from writing to standard error.
void silence_leptonica();

enum class LoadError {
  Unreadable,   // missing or unreadable file, not a regular file, or not an image
  TooLarge,     // an image beyond the limits, refused before it is decoded
  Undecodable,  // an image whose header reads but whose data does not decode
};

struct LoadFailure {
  LoadError error = LoadError::Unreadable;
  int width = 0;  // the image's size as its header gives it, when too large
  int height = 0;
};

std::expected<PixPtr, LoadFailure> load_image(const std::filesystem::path& path, const ImageLimits& limits);

int image_width(const Pix* pix);
int image_height(const Pix* pix);

// 32 bpp RGB without alpha: transparent pixels are laid over white, palettes and grey expanded.
PixPtr flatten_to_rgb(Pix* pix);

// The pixels inside the rectangle of whole pixels (which must lie within the image); null on failure.
PixPtr crop_image(Pix* pix, const BBox& rect);

// `factor` times as wide and high, 32 bpp RGB without alpha, each source pixel a factor by
// factor square of its colour; null on failure.
PixPtr upscaleImage(Pix* pix, int factor);

// PNG bytes, or an empty text on failure.
std::string encode_png(Pix* pix);

}  // namespace pw::helpers
