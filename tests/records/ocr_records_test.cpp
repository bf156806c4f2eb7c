/*
 * Checks how OCR page records are read from JSON, written back and reduced to a compact text. The
 * fixture puts each JSON text in a real file, so the tests go through the same file reading as the
 * program. Reading accepts several shapes, while writing produces a single one. The compact file
 * is made from an OCR file on disk, so that file must be readable first.
 */
#include "records/ocr_records.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

class OcrFilesTest : public testing::TempDirTest {
 protected:
  // Each call overwrites the same page file. The write uses EXPECT_TRUE because gtest's ASSERT
  // macros return without a value and so cannot be used in a function that returns one.
  Result<OcrPayload> read_text(std::string_view text) {
    const auto path = root / "page_001.json";
    EXPECT_TRUE(write_file(path, text));
    return read_ocr_payload(path);
  }
  // Turns success into the marker <read>, so a test can compare plain strings without asking a
  // successful result for its error.
  std::string read_error(std::string_view text) {
    auto payload = read_text(text);
    return payload ? "<read>" : payload.error();
  }
};

TEST_F(OcrFilesTest, ReadsObjectsArraysAndAbsentSizes) {
  // A record may be an object with named keys or an array in field order, and the two can be mixed
  // in one file. Unknown keys such as extra and kind are skipped, and integers are accepted where
  // doubles are stored.
  auto payload = read_text(R"({"width": 800, "height": 1.2e3, "extra": [1], "blocks": [
      {"id": "b001", "text": "Hi", "confidence": 1, "bbox": [10, 20, 30, 40], "kind": "x"},
      ["b002", "Yo", 0.5, {"x": 1.5, "y": 2, "w": 3, "h": 4}]]})");
  ASSERT_TRUE(payload) << payload.error();
  EXPECT_EQ(payload->width, 800);
  EXPECT_EQ(payload->height, 1200);
  ASSERT_EQ(payload->blocks.size(), 2u);
  EXPECT_EQ(payload->blocks[0].bbox.x, 10);
  EXPECT_EQ(payload->blocks[0].bbox.h, 40);
  EXPECT_EQ(payload->blocks[1].id, "b002");
  EXPECT_EQ(payload->blocks[1].confidence, 0.5);
  EXPECT_EQ(payload->blocks[1].bbox.x, 1.5);

  auto bare = read_text(R"({"blocks": []})");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->width);
  EXPECT_FALSE(bare->height);

  // In array form the page is width, height, blocks. A null size reads the same as an absent one.
  auto nulls = read_text(R"([null, null, []])");
  ASSERT_TRUE(nulls) << nulls.error();
  EXPECT_FALSE(nulls->width);
  auto null_width = read_text(R"({"width": null, "height": 5, "blocks": []})");
  ASSERT_TRUE(null_width);
  EXPECT_FALSE(null_width->width);
  EXPECT_EQ(null_width->height, 5);
}

TEST_F(OcrFilesTest, RefusesWhatTheRecordsDoNotAllow) {
  // Each case breaks one rule. Null is refused for confidence although it is allowed for width,
  // because confidence is required and the page sizes are optional.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"blocks": [{"id": "b1", "text": "", "confidence": 1, "bbox": [1, 2, 3]}]})",
       "invalid length 3, expected struct BBox with 4 elements"},
      {R"({"blocks": [{"id": "b1", "text": "", "bbox": [1, 2, 3, 4]}]})", "missing field `confidence`"},
      {R"({"width": 1})", "missing field `blocks`"},
      {R"({"width": "800", "blocks": []})", "invalid type: string \"800\", expected f64"},
      {R"({"blocks": [], "blocks": []})", "duplicate field `blocks`"},
      {R"({"blocks": [{"id": "b1", "text": "", "confidence": null, "bbox": [1, 2, 3, 4]}]})",
       "invalid type: null, expected f64"},
      {R"("page")", "invalid type: string \"page\", expected struct OcrPayload"},
      {R"({"blocks": [7]})", "invalid type: integer `7`, expected struct OcrBlock"},
      {R"({"blocks": []} x)", ""},
  };
  for (const auto& [text, expected] : cases) {
    const std::string error = read_error(text);
    EXPECT_NE(error, "<read>") << text;
    // Only the start is compared because the reader appends the position of the error, which the
    // next check looks for separately.
    EXPECT_TRUE(error.starts_with(expected)) << text << "\n  gave: " << error;
    EXPECT_NE(error.find(" at line "), std::string::npos) << error;
  }
}

TEST_F(OcrFilesTest, RewritesPrettyWithSizesOnlyWhenKnown) {
  // The block comes in as an array and without page sizes. It goes out as an object with named
  // keys, whole numbers gain .0, the unknown junk key is lost, and é stays as it is instead of
  // becoming an escape.
  auto payload = read_text(R"({"blocks": [["b001", "é \"q\"", 0.1, [10, 20, 30, 40]]], "junk": 1})");
  ASSERT_TRUE(payload);
  // The folder new does not exist yet, so the write has to create it.
  const auto path = root / "new" / "page_001.json";
  ASSERT_TRUE(write_ocr_payload(path, *payload));
  EXPECT_EQ(read_text_file(path).value(), R"({
  "blocks": [
    {
      "id": "b001",
      "text": "é \"q\"",
      "confidence": 0.1,
      "bbox": {
        "x": 10.0,
        "y": 20.0,
        "w": 30.0,
        "h": 40.0
      }
    }
  ]
})");
  // 0.1 + 0.2 is not the double nearest to 0.3. Writing 0.30000000000000004 is what lets the value
  // read back exactly equal.
  payload->width = 0.1 + 0.2;
  payload->height = 1500;
  payload->blocks.clear();
  ASSERT_TRUE(write_ocr_payload(path, *payload));
  auto again = read_ocr_payload(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->width, 0.1 + 0.2);
  EXPECT_EQ(read_text_file(path).value(),
            "{\n  \"width\": 0.30000000000000004,\n  \"height\": 1500.0,\n  \"blocks\": []\n}");
}

TEST(CompactOcrTextTest, OneTrimmedLinePerBlockWithText) {
  // The first block needs trimming and holds a line break, the second is all white space, and the
  // third mixes several kinds of space.
  const std::vector<OcrBlock> blocks{{.id = " b007 ", .text = "  Hello\nworld  "},
                                     {.id = "b008", .text = " \n\t "},
                                     {.id = "b009", .text = "a\r\nb\tc  d"}};
  // A line feed becomes one space so each block stays on one line. Other inner white space is
  // kept: the carriage return, the tab and the double space in b009 survive. b008 has no text left
  // after trimming and gets no line.
  EXPECT_EQ(compact_ocr_text(blocks), "b007: Hello world\nb009: a\r b\tc  d\n");
  // The final newline is written even when there are no lines.
  EXPECT_EQ(compact_ocr_text({}), "\n");
  // Selects just b008, so a list whose blocks are all blank gives the same output as no blocks.
  EXPECT_EQ(compact_ocr_text(std::span(blocks).subspan(1, 1)), "\n");
}

TEST_F(OcrFilesTest, CompactFileFollowsTheOcrFile) {
  const auto ocr = root / "ocr" / "page_001.json";
  const auto compact = root / "compact" / "deep" / "page_001.txt";
  // The OCR file is read before the output folder is made, so a failed read leaves no trace on
  // disk.
  EXPECT_FALSE(write_compact_ocr(ocr, compact));
  EXPECT_FALSE(path_exists(compact.parent_path())) << "nothing is created when the OCR file cannot be read";

  ASSERT_TRUE(create_dirs(ocr.parent_path()));
  ASSERT_TRUE(write_file(ocr, R"({"width":1,"height":1,"blocks":[["b001","Hi",1,[0,0,1,1]]]})"));
  // Creates both missing levels, compact and deep, on the way to the output file.
  ASSERT_TRUE(write_compact_ocr(ocr, compact));
  EXPECT_EQ(read_text_file(compact).value(), "b001: Hi\n");
}

}  // namespace
}  // namespace pw
