#include "common/pix_image.hpp"

#include <cstdint>

#include <leptonica/allheaders.h>

#include "common/quiet_stderr.hpp"
#include "core/files.hpp"

namespace pw::helpers {
namespace {

// Page images are compressed files far below this; a larger file is refused before it is read
// into memory.
constexpr std::size_t kMaxImageFileBytes = std::size_t{1} << 30;

}  // namespace

void PixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }

void silence_leptonica() {
  setMsgSeverity(L_SEVERITY_NONE);
  leptSetStderrHandler([](const char*) {});
}

std::expected<PixPtr, LoadFailure> load_image(const std::filesystem::path& path, const ImageLimits& limits) {
  const auto unreadable = std::unexpected(LoadFailure{LoadError::Unreadable});
  // Opened first, then what was opened is checked: a path swapped for a pipe or a device
  // between a look and the read is still refused.
  auto bytes = read_file_bytes(path, kMaxImageFileBytes);
  if (!bytes || bytes->empty()) return unreadable;
  const auto* data = reinterpret_cast<const l_uint8*>(bytes->data());
  l_int32 format = IFF_UNKNOWN;
  if (findFileFormatBuffer(data, &format) || format == IFF_UNKNOWN) return unreadable;
  l_int32 w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
  QuietStandardError quiet;
  if (pixReadHeaderMem(data, bytes->size(), &format, &w, &h, &bps, &spp, &colormap) || w < 1 || h < 1) {
    return unreadable;
  }
  if (!within_limits(w, h, limits)) return std::unexpected(LoadFailure{LoadError::TooLarge, w, h});
  PixPtr pix(pixReadMem(data, bytes->size()));
  if (!pix) return std::unexpected(LoadFailure{LoadError::Undecodable});
  return pix;
}

int image_width(const Pix* pix) { return pixGetWidth(pix); }
int image_height(const Pix* pix) { return pixGetHeight(pix); }

PixPtr flatten_to_rgb(Pix* pix) {
  PixPtr source(pixClone(pix));
  if (pixGetColormap(source.get())) source.reset(pixRemoveColormap(source.get(), REMOVE_CMAP_BASED_ON_SRC));
  if (source && pixGetDepth(source.get()) == 32 && pixGetSpp(source.get()) == 4) {
    source.reset(pixAlphaBlendUniform(source.get(), 0xffffff00));
  }
  if (!source) return nullptr;
  // A 32 bpp image is kept as it is rather than copied: a page may be large.
  PixPtr rgb(pixGetDepth(source.get()) == 32 ? source.release() : pixConvertTo32(source.get()));
  if (rgb) pixSetSpp(rgb.get(), 3);
  return rgb;
}

PixPtr crop_image(Pix* pix, const BBox& rect) {
  Box* box =
      boxCreate(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w), static_cast<int>(rect.h));
  if (!box) return nullptr;
  PixPtr crop(pixClipRectangle(pix, box, nullptr));
  boxDestroy(&box);
  if (crop) pixCopySpp(crop.get(), pix);  // Leptonica's clip drops the alpha channel
  return crop;
}

PixPtr upscaleImage(Pix* pix, int factor) {
  PixPtr rgb = flatten_to_rgb(pix);
  if (!rgb || factor < 1) return nullptr;
  if (factor == 1) return rgb;
  PixPtr large(pixExpandReplicate(rgb.get(), factor));
  if (large) pixSetSpp(large.get(), 3);
  return large;
}

std::string encode_png(Pix* pix) {
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMemPng(&data, &size, pix, 0.0f) || !data) return {};
  std::string bytes(reinterpret_cast<const char*>(data), size);
  lept_free(data);
  return bytes;
}

}  // namespace pw::helpers
