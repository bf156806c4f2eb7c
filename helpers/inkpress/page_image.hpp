// A page's pixels as one Cairo image surface, which Pango draws on and OpenCV reads and
// changes in place (BGRA bytes), loaded through Leptonica and written as PNG.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "common/image_limits.hpp"
#include "core/result.hpp"

namespace pw::inkpress {

// Larger pages are refused before they are decoded; 32767 is Cairo's limit of a side.
inline constexpr helpers::ImageLimits kRenderLimits{150e6, 32767};

class PageImage {
 public:
  // An opaque white page, or a transparent one when `alpha` is set.
  PageImage(int width, int height, bool alpha);

  // False when Cairo could not allocate the pixels.
  bool valid() const;
  int width() const;
  int height() const;
  bool has_alpha() const;
  cairo_surface_t* surface() const { return surface_.get(); }

  // The pixels as 8-bit BGRA rows sharing this image's memory. Call `changed()` after writing
  // through it, before Cairo draws again.
  cv::Mat pixels() const;
  void changed() const;

  PageImage copy() const;

 private:
  std::shared_ptr<cairo_surface_t> surface_;
};

// JPEG, PNG, WebP and whatever else Leptonica reads. Failure: "Could not open image: {path}",
// or a line naming the size limit.
Result<PageImage> load_page_image(const std::filesystem::path& path);

// An 8-bit grey PNG when every pixel is grey (most manga pages stay so), else RGB, or RGBA for
// a page with transparency.
Result<std::string> encode_png(const PageImage& image);

}  // namespace pw::inkpress
