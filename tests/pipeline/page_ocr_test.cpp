/*
 * Checks two helpers that work on one page's files: removing its rendered images, and reading its
 * OCR blocks for display over the page. Tests lay out bare files under a temporary app folder,
 * with no chapter record, so results depend on those files alone. Failures are compared by their
 * error text.
 */
#include "pipeline/page_ocr.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

class PageOcrTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    context.dirs.app_data_dir = root / "app";
    folder = root / "app" / "data" / "chapters" / "ch";
  }
  void put(const fs::path& path, std::string_view text) {
    ASSERT_TRUE(create_dirs(path.parent_path()));
    ASSERT_TRUE(write_file(path, text));
  }
  // Success becomes the text "<ok>", so a call that wrongly succeeds shows up as a failed
  // comparison instead of reading an error that is not there.
  std::string overlay_error(uint64_t index = 0, std::string_view id = "ch") {
    auto overlay = get_page_ocr_blocks(context, id, index);
    return overlay ? "<ok>" : overlay.error();
  }

  AppContext context;
  fs::path folder;
};

TEST_F(PageOcrTest, RemovingTakesOnlyTheRenderedImages) {
  // The chapter folder does not exist at all at this point.
  EXPECT_TRUE(remove_rendered_outputs(folder, 0)) << "nothing to remove is fine";
  const std::vector<fs::path> later{bbox_debug_path(folder, 0), translated_image_path(folder, 0)};
  // The recognised text, translations, quality report, backup and source image are not rendered
  // images and must stay. The last entry is the image of page 2, which shows that the removal
  // keeps to one page.
  const std::vector<fs::path> kept{page_file(folder / kOcrDir, 0, ".json"),
                                   compact_ocr_path(folder, 0),
                                   translation_full_write_path(folder, 0),
                                   quality_path(folder, 0),
                                   compact_translation_path(folder, 0),
                                   vision_fix_backup_path(folder, 0),
                                   page_file(source_image_dir(folder), 0, ".png"),
                                   page_file(folder / kLegacyTranslationDir, 0, ".json"),
                                   translated_image_path(folder, 1)};
  for (const auto& path : later) put(path, "x");
  for (const auto& path : kept) put(path, "x");
  ASSERT_TRUE(remove_rendered_outputs(folder, 0));
  for (const auto& path : later) EXPECT_FALSE(path_exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(path_exists(path)) << path;
}

TEST_F(PageOcrTest, RemovingStopsAtTheFirstFailedRemoval) {
  // The file inside matters: an empty folder could be removed like a file, a filled one cannot.
  put(bbox_debug_path(folder, 0) / "inside", "a folder in the overlay's place cannot be removed as a file");
  put(translated_image_path(folder, 0), "x");
  EXPECT_FALSE(remove_rendered_outputs(folder, 0));
  // The overlay is removed first, so its failure leaves the translated image in place.
  EXPECT_TRUE(path_exists(translated_image_path(folder, 0)));
}

TEST_F(PageOcrTest, OverlayKeepsBlocksWithTextUntrimmed) {
  // Blocks may be arrays or objects, even mixed in one file. The text of b002 is only white space,
  // so that block is dropped, while b001 keeps its outer spaces. A zero width, a negative height
  // and a box beyond the page pass through unchanged.
  put(folder / kOcrDir / "page_002.json",
      R"({"width": 0, "height": -5, "blocks": [["b001", "  Hi  ", 0.9, [-10, 20, 3000, 4]],
          ["b002", " \n ", 1, [0, 0, 1, 1]], {"id": "b003", "text": "Yo", "confidence": 1, "bbox": [1, 2, 3, 4]}]})");
  auto overlay = get_page_ocr_blocks(context, "ch", 1);
  ASSERT_TRUE(overlay) << overlay.error();
  EXPECT_EQ(json::to_compact(*overlay),
            R"({"width":0.0,"height":-5.0,"blocks":[{"id":"b001","text":"  Hi  ","bbox":{"x":-10.0,"y":20.0,)"
            R"("w":3000.0,"h":4.0}},{"id":"b003","text":"Yo","bbox":{"x":1.0,"y":2.0,"w":3.0,"h":4.0}}]})");
}

TEST_F(PageOcrTest, OverlayRefusals) {
  const fs::path ocr = folder / kOcrDir / "page_001.json";
  // With no OCR file the error is that of the file system, and an unknown chapter reads the same.
  EXPECT_NE(overlay_error().find("No such file or directory"), std::string::npos);
  EXPECT_NE(overlay_error(0, "unknown").find("No such file or directory"), std::string::npos);
  // Ids that are not a plain folder name are refused; the wording is left open here.
  EXPECT_NE(overlay_error(0, ".."), "<ok>");
  EXPECT_NE(overlay_error(0, "a/b"), "<ok>");

  // A null size counts as a missing one, and the width is checked before the height.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"blocks": []})", "OCR file has no image width. Run Repair Page first."},
      {R"({"width": null, "height": 5, "blocks": []})", "OCR file has no image width. Run Repair Page first."},
      {R"({"width": 5, "blocks": []})", "OCR file has no image height. Run Repair Page first."},
  };
  for (const auto& [text, expected] : cases) {
    put(ocr, text);
    EXPECT_EQ(overlay_error(), expected) << text;
  }
  // Broken JSON is reported with its position in the file.
  put(ocr, "[1, 2");
  EXPECT_NE(overlay_error().find(" at line 1 column"), std::string::npos);
}

TEST_F(PageOcrTest, OverlayReadsTheLegacyFolderOnlyWhenTheCurrentOneIsMissing) {
  put(folder / kLegacyOcrDir / "page_001.json", R"({"width": 7, "height": 8, "blocks": []})");
  auto legacy = get_page_ocr_blocks(context, "ch", 0);
  ASSERT_TRUE(legacy) << legacy.error();
  EXPECT_EQ(legacy->width, 7);

  // The choice is made by folder, not by file: once the current folder exists, even empty, the old
  // file is no longer found.
  ASSERT_TRUE(create_dirs(folder / kOcrDir));
  EXPECT_NE(overlay_error().find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace pw
