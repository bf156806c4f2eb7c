/*
 * Pins the folder and file names a chapter is stored under, and the slugs that make up its id.
 * Page indexes count from 0 while file names count from 1. Path helpers look at the disk to choose
 * between current and older folder names, so the order in which the tests create folders decides
 * the expected result.
 */
#include "library/chapter_paths.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "core/text.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using ChapterPaths = testing::TempDirTest;

TEST_F(ChapterPaths, ChapterDirRefusesIdsThatAreNotOneFolderName) {
  // The length is passed for the id with a NUL inside, since the string would otherwise end at "a"
  // and be a valid name.
  const std::string ids[] = {"", ".", "..", "a/b", "/abs", "a\\b", std::string("a\0b", 3), "a\nb", "a\x7f"};
  for (const std::string& id : ids) {
    EXPECT_FALSE(chapter_dir(root, id)) << id;
  }
  EXPECT_EQ(*chapter_dir(root, "web_title_ch1"), root / "chapters" / "web_title_ch1");
  EXPECT_TRUE(chapter_dir(root, "..."));
}

TEST_F(ChapterPaths, PageStemAndHelpers) {
  EXPECT_EQ(page_stem(0), "page_001");
  EXPECT_EQ(page_stem(998), "page_999");
  // Three digits are a minimum, not a limit: index 999 becomes 1000 without being cut.
  EXPECT_EQ(page_stem(999), "page_1000");
  const fs::path c = root / "c";
  EXPECT_EQ(compact_ocr_path(c, 0), c / "067bca" / "page_001.txt");
  EXPECT_EQ(compact_translation_path(c, 1), c / "3e7301" / "page_002.txt");
  EXPECT_EQ(quality_path(c, 0), c / "08aaf6" / "page_001.quality.json");
  EXPECT_EQ(bbox_debug_path(c, 0), c / "08aaf6" / "page_001.bbox.png");
  EXPECT_EQ(vision_fix_backup_path(c, 0), c / "08aaf6" / "page_001.visionfix.bak.json");
}

TEST_F(ChapterPaths, LegacyFolders) {
  const fs::path c = root / "c";
  // Neither exists: the current name.
  EXPECT_EQ(ocr_in_path(c, 0), c / "26acc7" / "page_001.json");
  // The OCR lookup goes by folder, so an empty old one is enough to switch it. Translated images
  // have no such fallback and keep the current name.
  fs::create_directories(c / "ocr");
  fs::create_directories(c / "translated");
  EXPECT_EQ(ocr_in_path(c, 0), c / "ocr" / "page_001.json");
  EXPECT_EQ(translated_image_path(c, 0), c / "f83a7c" / "page_001.png");
  fs::create_directories(c / "26acc7");
  EXPECT_EQ(ocr_in_path(c, 0), c / "26acc7" / "page_001.json");

  fs::create_directories(c / "translations");
  ASSERT_TRUE(write_file(c / "translations" / "page_001.json", "{}"));
  // Full translations are looked up file by file: page 1 is found in the old folder, while page 2,
  // found nowhere, gets the current name.
  EXPECT_EQ(translation_full_path(c, 0), c / "translations" / "page_001.json");
  EXPECT_EQ(translation_full_path(c, 1), c / "08aaf6" / "page_002.json");
  ASSERT_TRUE(create_chapter_dirs(c));
  ASSERT_TRUE(write_file(c / "08aaf6" / "page_001.json", "{}"));
  EXPECT_EQ(translation_full_path(c, 0), c / "08aaf6" / "page_001.json");
  for (auto name : kChapterSubdirs) EXPECT_TRUE(fs::is_directory(c / name)) << name;
  EXPECT_TRUE(create_chapter_dirs(c));
}

TEST(Slug, Cases) {
  struct Case {
    std::string title;
    std::string slug;
  };
  const std::string letters70(70, 'A');
  const std::string thai64 = [] {
    std::string s;
    for (int i = 0; i < 64; ++i) s += "\xE0\xB8\x81";  // THAI CHARACTER KO KAI
    return s;
  }();
  // The limit of 64 counts characters, not bytes: 64 Thai letters take 192 bytes and are all kept.
  // A run of other characters becomes one underscore, and none is left at the end. That is why 63
  // letters and a space give 63 characters, not 64.
  const Case cases[] = {
      {"  !!?? -- ", "untitled"},
      {letters70, std::string(64, 'a')},
      {std::string(63, 'b') + " more letters", std::string(63, 'b')},
      {thai64 + "\xE0\xB8\x81", thai64},
      {"One!!  -Two", "one_two"},
      {"Chapter 12.5: The End", "chapter_12_5_the_end"},
      {"\xC3\x84rger \xE2\x85\xA2", "\xC3\xA4rger_\xE2\x85\xB2"},  // Ä → ä, Ⅲ (Nl) lowercases to ⅲ
  };
  for (const auto& c : cases) EXPECT_EQ(slug_component(c.title), c.slug) << c.title;
  EXPECT_EQ(upload_chapter_id("!!", "??"), "untitled_untitled");
  EXPECT_EQ(upload_chapter_id("Some Manga", "Ch. 1"), "some_manga_ch_1");
}

TEST(Slug, UploadIdFitsAFileNameWithItsPrefix) {
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += "\xF0\x9D\x90\x80";  // 4-byte mathematical letters
  // Two slugs of 64 four-byte letters and an underscore would need 513 bytes. The id is cut so
  // that it fits in 255 with the four bytes of the prefix, which it does not contain itself, and
  // the cut may not split a letter.
  const std::string id = upload_chapter_id(wide, wide, "web_");
  EXPECT_LE(id.size() + 4, 255u);
  EXPECT_TRUE(is_valid_utf8(id));
  const std::string ascii(64, 'x');
  EXPECT_EQ(upload_chapter_id(ascii + "yy", ascii, "web_"), ascii + "_" + ascii);
}

}  // namespace
}  // namespace pw
