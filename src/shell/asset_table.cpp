#include "shell/asset_table.hpp"

#include <brotli/decode.h>

namespace pw::shell {

const Asset* find_asset(std::span<const Asset> table, std::string_view path) {
  for (const auto& asset : table) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

Result<std::string> decompress_asset(const Asset& asset) {
  std::string bytes(asset.size, '\0');
  std::size_t decoded = bytes.size();
  const auto status = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded,
                                              reinterpret_cast<uint8_t*>(bytes.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
    return fail("Could not decompress " + std::string(asset.path));
  }
  return bytes;
}

}  // namespace pw::shell
