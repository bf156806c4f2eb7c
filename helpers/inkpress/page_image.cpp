/*
 * Carries page pixels between Leptonica's PIX and the Cairo surface that Pango and OpenCV work on.
 * Loading decodes the file, widens it to 32 bits and premultiplies the colours; encoding undoes
 * that and picks grey, RGB or RGBA. Code that writes to the surface memory directly must end with
 * changed(), and pixels() flushes Cairo's pending drawing before handing the memory out.
 */
#include "inkpress/page_image.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <leptonica/allheaders.h>

#include "common/pix_image.hpp"
#include "core/files.hpp"

namespace pw::inkpress {
namespace {

using helpers::PixPtr;

// Adding 127 rounds the division to nearest: 200 at alpha 128 becomes 100. Opaque pixels skip the
// arithmetic, which would leave them unchanged.
std::uint32_t premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  if (a != 255) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
  }
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Leptonica's 32-bit words hold 0xRRGGBBAA; Cairo's hold premultiplied 0xAARRGGBB.
void copy_pixels(PIX* pix, const PageImage& image) {
  const bool alpha = image.has_alpha();
  const int wpl = pixGetWpl(pix);
  const l_uint32* source = pixGetData(pix);
  unsigned char* target = cairo_image_surface_get_data(image.surface());
  const int stride = cairo_image_surface_get_stride(image.surface());
  const int width = image.width();
  const int height = image.height();
  for (int y = 0; y < height; ++y) {
    // Leptonica counts a row in 32-bit words, Cairo in bytes, hence the different pointer types
    // for the two offsets.
    const l_uint32* in = source + std::ptrdiff_t(y) * wpl;
    auto* out = reinterpret_cast<std::uint32_t*>(target + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      const l_uint32 word = in[x];
      // Without alpha the low byte of the word is ignored and the pixel is made opaque.
      out[x] = premultiplied(word >> 24, (word >> 16) & 0xff, (word >> 8) & 0xff, alpha ? word & 0xff : 255);
    }
  }
  image.changed();
}

constexpr int kPngCompression = 3;

bool all_grey(const cv::Mat& bgra) {
  for (int y = 0; y < bgra.rows; ++y) {
    const auto* row = bgra.ptr<cv::Vec4b>(y);
    for (int x = 0; x < bgra.cols; ++x) {
      if (row[x][0] != row[x][1] || row[x][1] != row[x][2]) return false;
    }
  }
  return true;
}

std::uint32_t unpremultiplied(std::uint32_t value, std::uint32_t alpha) {
  // Alpha 0 would divide by zero, and its colour is already lost. Rounding loses a little too: 200
  // at alpha 128 was stored as 100 and comes back as 199. The cap keeps a value above its alpha
  // from spilling into the next channel.
  return alpha == 0 ? 0 : std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha);
}

// A grey page becomes an 8-bit grey PIX, anything else RGB or RGBA.
PixPtr to_pix(const PageImage& image) {
  const cv::Mat bgra = image.pixels();
  const bool alpha = image.has_alpha();
  // An 8-bit PIX has no room for alpha, so only opaque pages are tested for grey.
  const bool grey = !alpha && all_grey(bgra);
  PixPtr pix(pixCreate(bgra.cols, bgra.rows, grey ? 8 : 32));
  if (!pix) return pix;
  // The sample count tells Leptonica's PNG writer whether the fourth byte is alpha to be kept.
  if (!grey) pixSetSpp(pix.get(), alpha ? 4 : 3);
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  for (int y = 0; y < bgra.rows; ++y) {
    const auto* row = bgra.ptr<cv::Vec4b>(y);
    l_uint32* line = data + std::ptrdiff_t(y) * wpl;
    for (int x = 0; x < bgra.cols; ++x) {
      const cv::Vec4b& p = row[x];
      if (grey) {
        // The macro places the byte correctly within Leptonica's 32-bit words on either byte
        // order. Any of the three channels would do, as they are equal.
        SET_DATA_BYTE(line, x, p[0]);
        continue;
      }
      const std::uint32_t a = alpha ? p[3] : 255;
      const auto channel = [&](int c) { return alpha ? unpremultiplied(p[c], a) : std::uint32_t(p[c]); };
      line[x] = (channel(2) << 24) | (channel(1) << 16) | (channel(0) << 8) | a;
    }
  }
  return pix;
}

}  // namespace

// Cairo returns an error surface rather than null on failure, so callers must ask valid() before
// touching pixels. Copying a PageImage shares the surface; copy() makes separate pixels.
PageImage::PageImage(int width, int height, bool alpha)
    : surface_(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height),
               cairo_surface_destroy) {
  if (!valid()) return;
  cv::Mat all = pixels();
  all.setTo(alpha ? cv::Scalar(0, 0, 0, 0) : cv::Scalar(255, 255, 255, 255));
  changed();
}

bool PageImage::valid() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
int PageImage::width() const { return cairo_image_surface_get_width(surface_.get()); }
int PageImage::height() const { return cairo_image_surface_get_height(surface_.get()); }
bool PageImage::has_alpha() const { return cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_ARGB32; }

// The matrix only borrows the surface's memory, so the image must outlive it.
cv::Mat PageImage::pixels() const {
  cairo_surface_flush(surface_.get());
  return cv::Mat(height(), width(), CV_8UC4, cairo_image_surface_get_data(surface_.get()),
                 std::size_t(cairo_image_surface_get_stride(surface_.get())));
}

void PageImage::changed() const { cairo_surface_mark_dirty(surface_.get()); }

PageImage PageImage::copy() const {
  PageImage twin(width(), height(), has_alpha());
  // Size and type already match, so copyTo fills the twin's memory instead of allocating a new
  // matrix.
  pixels().copyTo(twin.pixels());
  twin.changed();
  return twin;
}

Result<PageImage> load_page_image(const std::filesystem::path& path) {
  const std::string cannot_open = "Could not open image: " + path_text(path);
  auto pix = helpers::load_image(path, kRenderLimits);
  // Tested before the general failure, because this message names the dimensions and the limit.
  if (!pix && pix.error().error == helpers::LoadError::TooLarge) {
    return fail(
        helpers::too_large_text("render", path_text(path), pix.error().width, pix.error().height, kRenderLimits));
  }
  if (!pix) return fail(cannot_open);
  PixPtr rgba(pixConvertTo32(pix->get()));
  if (!rgba) return fail(cannot_open);
  const int width = pixGetWidth(rgba.get());
  const int height = pixGetHeight(rgba.get());
  PageImage image(width, height, pixGetSpp(rgba.get()) == 4);
  if (!image.valid()) return fail(fmt::format("Could not open image: {} (out of memory)", path_text(path)));
  copy_pixels(rgba.get(), image);
  return image;
}

Result<std::string> encode_png(const PageImage& image) {
  PixPtr pix = to_pix(image);
  // zlib's default level costs an eighth of a page's render time, for files no smaller here.
  if (pix) pixSetZlibCompression(pix.get(), kPngCompression);
  // An empty string stands for both failures, no PIX and no encoded bytes.
  const std::string bytes = pix ? helpers::encode_png(pix.get()) : std::string();
  if (bytes.empty()) return fail("Could not encode PNG (out of memory)");
  return bytes;
}

}  // namespace pw::inkpress
