#include "lexiscan/reading_script.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

ReadLine line(const char* text, double w, double h) { return ReadLine{text, 0.9f, BBox{0, 0, w, h}}; }

TEST(FillsItsBox, TextFillsItsRoomTextureReadAsTextDoesNot) {
  struct Case {
    ReadLine line;
    bool fills;
  };
  const Case cases[] = {
      {line("大丈夫ですか？", 24, 170), true},  // a column, one glyph per width
      {line("桥断了！", 100, 26), true},
      {line("안녕 하세요", 130, 25), true},  // the word space is no glyph, nor its room's
      {line("ンデロ", 161, 8), false},       // a stripe of hatching
      {line("ーーー", 30, 2), false},
      {line("No one saw him", 147, 16), true},  // capitals and word spaces are wide
      {line("The bell rang twice", 205, 23), true},
      {line("oe ett", 141, 19), false},
      {line("!!", 20, 20), false},  // no letters
  };
  for (const auto& [read, fills] : cases) EXPECT_EQ(fills_its_box(read), fills) << read.text;
}

TEST(ReadingScript, BoldCjkStrokesReadAsLatinDoNotFitLatin) {
  EXPECT_TRUE(mostly_cjk({line("我已经 ok", 100, 20)}));
  EXPECT_FALSE(mostly_cjk({line("ERT !", 100, 26)}));
  EXPECT_FALSE(fits_latin({line("ERT !", 100, 26)}));  // four glyphs' room
  EXPECT_TRUE(fits_latin({line("Summer festival", 150, 15)}));
}

TEST(DropThinCjkLines, RowsOfTinyGlyphsAmongColumnsAreDroppedLatinAndTextKept) {
  const auto unsure = [](const char* text, double w, double h) { return ReadLine{text, 0.5f, BBox{0, 0, w, h}}; };
  std::vector<ReadLine> lines = {
      line("大丈夫ですか？", 22, 150),
      line("早く逃げろ！", 20, 130),
      unsure("ありがとう", 18, 110),  // a haloed column found narrow
      unsure("ーーー・・もままももすままネートミスル", 81, 4),
      unsure("ー・をキキキミミミミココ", 98, 8),
      unsure("よれみよ", 7, 30),
      line("Pam", 20, 9),  // Latin letters may be small: lowercase without ascenders
      line("海", 12, 12),  // half a glyph: only lines much thinner go
  };
  drop_thin_cjk_lines(lines);
  std::vector<std::string> kept;
  for (const ReadLine& l : lines) kept.push_back(l.text);
  EXPECT_EQ(kept, (std::vector<std::string>{"大丈夫ですか？", "早く逃げろ！", "ありがとう", "Pam", "海"}));
}

TEST(DropThinCjkLines, APageWithoutSureCjkLinesKeepsAll) {
  std::vector<ReadLine> lines = {line("The bell rang twice", 205, 23), line("にも", 14, 8)};
  lines.push_back({"大丈夫ですか？", 0.5f, BBox{0, 0, 22, 150}});  // too unsure to measure by
  drop_thin_cjk_lines(lines);
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
}  // namespace pw::helpers
