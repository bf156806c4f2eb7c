// The front end compiled into the program: a fixed table of files, each a path from the root
// of the front end's build output ("/index.html"), its MIME type and its bytes as a Brotli
// stream. Files are found by exact path only; the file system is never read.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pw::shell {

struct Asset {
  std::string_view path;
  std::string_view mime_type;
  std::span<const unsigned char> brotli;
  std::size_t size;  // decompressed
};

// The generated table the program is linked with.
std::span<const Asset> asset_table();

const Asset* find_asset(std::span<const Asset> table, std::string_view path);

Result<std::string> decompress_asset(const Asset& asset);

}  // namespace pw::shell
