/*
 * Checks how OCR results become JSON: blocks get ids from their positions, then the page is
 * encoded with its members in a fixed order. Numbers must survive a round trip bit for bit, and a
 * value JSON cannot hold makes the encoding fail with a message instead of yielding text.
 */
#include "lexiscan/ocr_file.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "records/ocr_records.hpp"

namespace pw::helpers {
namespace {

TEST(BlockId, PadsToThreeDigitsWithoutTruncating) {
  const std::pair<std::size_t, const char*> cases[] = {
      {1, "b001"}, {12, "b012"}, {999, "b999"}, {1000, "b1000"}, {12345, "b12345"}};
  for (const auto& [position, id] : cases) EXPECT_EQ(block_id(position), id);
}

TEST(RenumberBlocks, GivesPositionsFromOneWithoutGaps) {
  // 1001 blocks take the numbering past 999, where ids grow from three digits to four.
  std::vector<OcrBlock> blocks(1001);
  // An id already set is overwritten: position alone decides.
  blocks[0].id = "b007";
  renumber_blocks(blocks);
  EXPECT_EQ(blocks[0].id, "b001");
  EXPECT_EQ(blocks[998].id, "b999");
  EXPECT_EQ(blocks[999].id, "b1000");
  EXPECT_EQ(blocks[1000].id, "b1001");
}

TEST(EncodeOcrFile, CompactWithMembersInOrder) {
  const OcrFile file{1000, 1500, {OcrBlock{"b001", "Hi", 0.5, BBox{280, 224.25, 56, 56}}}};
  EXPECT_EQ(encode_ocr_file(file).value(),
            R"({"width":1000.0,"height":1500.0,"blocks":[{"id":"b001","text":"Hi","confidence":0.5,)"
            R"("bbox":{"x":280.0,"y":224.25,"w":56.0,"h":56.0}}]})");
  // A page without blocks still writes an empty array, so the member is present.
  EXPECT_EQ(encode_ocr_file(OcrFile{100, 90, {}}).value(), R"({"width":100.0,"height":90.0,"blocks":[]})");
}

TEST(EncodeOcrFile, ReadsBackUnchangedWithExactFloatConfidence) {
  // The values are hard to print exactly: 0.95f widened to double is not 0.95, 1.0 / 3 has no
  // finite decimal form, and 479.99999999999994 is the double just below 480. The comparisons
  // further down are exact, so rounding in either direction would fail them.
  const OcrFile file{640,
                     480,
                     {OcrBlock{"b001", "line\nbreak \"quoted\" back\\slash", static_cast<double>(0.95f),
                               BBox{0.1, 1.0 / 3, 2e-7, 479.99999999999994}}}};
  const std::string json = encode_ocr_file(file).value();
  EXPECT_NE(json.find("0.949999988079071"), std::string::npos) << json;
  const auto back = json::read<OcrPayload>(json);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->width, 640);
  ASSERT_EQ(back->blocks.size(), 1u);
  EXPECT_EQ(back->blocks[0].text, file.blocks[0].text);
  EXPECT_EQ(back->blocks[0].confidence, static_cast<double>(0.95f));
  EXPECT_EQ(back->blocks[0].bbox.y, 1.0 / 3);
  EXPECT_EQ(back->blocks[0].bbox.h, 479.99999999999994);
}

TEST(EncodeOcrFile, RefusesNumbersThatAreNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The message names the block by its id, not its index: b002 is the only block here.
  EXPECT_EQ(encode_ocr_file(OcrFile{100, 90, {OcrBlock{"b002", "x", nan, {}}}}).error(),
            "Could not encode OCR JSON: the confidence of block b002 is not a finite number");
  EXPECT_EQ(encode_ocr_file(OcrFile{100, 90, {OcrBlock{"b001", "x", 1, BBox{0, -inf, 1, 1}}}}).error(),
            "Could not encode OCR JSON: the bbox y of block b001 is not a finite number");
  EXPECT_EQ(encode_ocr_file(OcrFile{inf, 90, {}}).error(),
            "Could not encode OCR JSON: the page width is not a finite number");
}

}  // namespace
}  // namespace pw::helpers
