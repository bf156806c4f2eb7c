#include "lexiscan/column_text.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

ReadWord glyph(const char* text, double top, double height) {
  return ReadWord{text, 0.9f, BBox{0, top, 40, height}, {}};
}

TEST(ColumnText, ASpaceOnlyWhereTheGapIsAWordSpace) {
  // Glyphs whose boxes touch or overlap, then a gap of a glyph's width.
  const std::vector<ReadWord> words{glyph("빨", 0, 40), glyph("리", 38, 40), glyph("도", 118, 40),
                                    glyph("망", 160, 40)};
  EXPECT_EQ(column_text(words, 24), "빨리 도망");
  EXPECT_EQ(column_text(words, 50), "빨리도망");
  EXPECT_EQ(column_text({}, 24), "");
}

TEST(UprightHangulMarks, SidewaysExclamationAfterHangulOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"빨리 도망쳐 -", "빨리 도망쳐 !"}, {"잠깐만--", "잠깐만!!"}, {"다리가-끊어", "다리가!끊어"},
      {"well-known", "well-known"},       {"一-二", "一-二"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(upright_hangul_marks(text), expected) << text;
}

TEST(WithoutLeadingStrayMarks, DropsMarksNoColumnStartsWithButKeepsOthers) {
  const std::pair<const char*, const char*> cases[] = {
      {"、僕の番だ", "僕の番だ"},       {"- それは本当か", "それは本当か"},
      {">; 今は無理だ", "今は無理だ"},  {"“約束した", "約束した"},
      {"…そうか", "…そうか"},           {"「待って」", "「待って」"},
      {"海が見える。", "海が見える。"}, {"、。", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(without_leading_stray_marks(text), expected) << text;
}

TEST(WithoutTrailingStrayMarks, DropsAShortLatinRunAfterAGlyphButKeepsMarksAndPhrases) {
  const std::pair<const char*, const char*> cases[] = {
      {"声か聞こえる7 rr", "声か聞こえる"},
      {"信しられなご=w", "信しられなご"},
      {"帰ろう*", "帰ろう"},
      {"何が起きたの,", "何が起きたの"},
      {"本当か!?", "本当か!?"},
      {"そうか...", "そうか..."},
      {"빨리 도망쳐 ~", "빨리 도망쳐"},
      {"ジン The bell rang", "ジン The bell rang"},
      {"It began", "It began"},
      {"海が見える ", "海が見える "},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(without_trailing_stray_marks(text), expected) << text;
}

TEST(GlyphEdits, CountsGlyphsNotBytesAndIgnoresSpaces) {
  EXPECT_EQ(glyph_edits("大丈夫だよ", "大丈夫たよ"), 1u);
  EXPECT_EQ(glyph_edits("もう遅いかな", "もいえ人和いかな"), 4u);
  EXPECT_EQ(glyph_edits("빨리 도망", "빨리도망"), 0u);
  EXPECT_EQ(glyph_edits("", "海が"), 2u);
}

TEST(AgreedReading, KeepsTheReadingNearestTheOthersByWeight) {
  // Each reading of a haloed column is wrong in another glyph; the right one is nearest them all,
  // though not the surest.
  EXPECT_EQ(agreed_reading({"人文夫だよ", "大丈夫だよ", "大丈夫たよ", "大丈天だよ"}, {0.9, 0.6, 0.7, 0.5}), 1u);
  // Weights count: a sure reading outweighs two unsure ones unlike it.
  EXPECT_EQ(agreed_reading({"海か見える", "泥か見区", "海が見える"}, {0.1, 0.1, 0.9}), 2u);
  EXPECT_EQ(agreed_reading({"海か見える", "泥か見区", "海が見える"}, {0.9, 0.9, 0.1}), 0u);
  // Of equals the first; an empty reading is one reading among the others.
  EXPECT_EQ(agreed_reading({"だよ", "たよ"}, {1, 1}), 0u);
  EXPECT_EQ(agreed_reading({"", "空を見て", "空を見て"}, {1, 1, 1}), 1u);
  EXPECT_EQ(agreed_reading({}, {}), 0u);
}

}  // namespace
}  // namespace pw::helpers
