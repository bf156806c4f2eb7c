#include "shell/asset_table.hpp"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace pw::shell {
namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(std::string(PANELWRIGHT_FIXTURE_DIST) + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetTable, HoldsExactlyTheFrontEndFilesWithTheirTypes) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& asset : asset_table()) entries.emplace_back(asset.path, asset.mime_type);
  std::vector<std::pair<std::string, std::string>> expected{{"/index.html", "text/html"},
                                                            {"/assets/index-fixture.js", "text/javascript"},
                                                            {"/assets/index-fixture.css", "text/css"}};
  for (int n = 1; n <= 9; ++n) expected.emplace_back("/manual/get-api-key/" + std::to_string(n) + ".png", "image/png");
  EXPECT_EQ(entries, expected);
}

TEST(AssetTable, ServesTheBuildOutputByteForByte) {
  for (const auto& asset : asset_table()) {
    SCOPED_TRACE(std::string(asset.path));
    const auto bytes = decompress_asset(asset);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    EXPECT_EQ(*bytes, file_bytes(std::string(asset.path)));
    EXPECT_LT(asset.brotli.size(), asset.size + 16);
  }
}

TEST(AssetTable, FindsOnlyExactPaths) {
  EXPECT_NE(find_asset(asset_table(), "/index.html"), nullptr);
  for (const char* path : {"/../etc/passwd", "/assets/", "/assets", "", "/", "index.html", "/INDEX.HTML",
                           "/index.html?x=1", "//index.html", "/manual/get-api-key/10.png", "/etc/passwd"}) {
    EXPECT_EQ(find_asset(asset_table(), path), nullptr) << path;
  }
}

TEST(AssetTable, ACorruptStreamIsAnError) {
  const unsigned char junk[] = {0xff, 0xff, 0xff, 0xff};
  const Asset broken{"/x.js", "text/javascript", junk, 10};
  const auto bytes = decompress_asset(broken);
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error(), "Could not decompress /x.js");
}

}  // namespace
}  // namespace pw::shell
