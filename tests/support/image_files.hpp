// Small image files for the helpers' failure paths: a PNG header that claims any size, a
// truncated PNG, and an RGB image whose pixels tell where they came from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <leptonica/allheaders.h>

#include "core/files.hpp"

namespace pw::testing {

inline uint32_t crc32_of(const std::string& bytes) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::string big_endian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG signature and header chunk for a grey image of the given size, and no pixel data.
inline std::string png_header_only(uint32_t width, uint32_t height) {
  const std::string chunk = "IHDR" + big_endian(width) + big_endian(height) + std::string("\x08\x00\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13) + chunk + big_endian(crc32_of(chunk));
}

// Red = x mod 256, green = y mod 256, blue = 16 * (x / 256) + y / 256.
inline Pix* position_coded_image(int width, int height) {
  Pix* pix = pixCreate(width, height, 32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixSetRGBPixel(pix, x, y, x % 256, y % 256, 16 * (x / 256) + y / 256);
  }
  return pix;
}

// The image with white made fully transparent, and those pixels' colour black: only a reader
// that lays transparency over white still sees dark text on a light page.
inline Pix* transparent_over_black(Pix* source) {
  Pix* rgb = pixConvertTo32(source);
  Pix* out = pixCreate(pixGetWidth(rgb), pixGetHeight(rgb), 32);
  pixSetSpp(out, 4);
  for (int y = 0; y < pixGetHeight(rgb); ++y) {
    for (int x = 0; x < pixGetWidth(rgb); ++x) {
      l_int32 r = 0, g = 0, b = 0;
      pixGetRGBPixel(rgb, x, y, &r, &g, &b);
      const bool white = r > 250 && g > 250 && b > 250;
      l_uint32 value = 0;
      composeRGBAPixel(white ? 0 : r, white ? 0 : g, white ? 0 : b, white ? 0 : 255, &value);
      pixSetPixel(out, x, y, value);
    }
  }
  pixDestroy(&rgb);
  return out;
}

inline bool write_pix(Pix* pix, const std::filesystem::path& path, int format) {
  return pixWrite(path.c_str(), pix, format) == 0;
}

}  // namespace pw::testing
