/*
 * Runs the typesetter on real fonts, from font choice and line breaking to the pixels drawn. Most
 * cases call fit with a text, an area, a size range, a style and a strict flag, then check the
 * FittedText it returns, or pass that result on to lines or draw with the same style. One
 * typesetter is shared by the cases, so what a test learns has to come from its own FittedText.
 * Sizes, breaks and extents are compared with bounds more often than with exact pixels, since they
 * depend on the fonts.
 */
#include "inkpress/typesetter.hpp"

#include <numeric>

#include <gtest/gtest.h>

#include "inkpress/font_choice.hpp"
#include "support/inkpress_fixture.hpp"

namespace pw::inkpress {
namespace {

using testing::shared_typesetter;

// Smallest, least and most size, close to what settings of 14 to 34 px at a scale of 0.86 give
// (7.2, 12.04 and 29.24). Strict fitting may go down to the first; other modes stop at the second.
const SizeRange kSizes{7, 12, 29};
const TextStyle kStyle;

// Puts nothing between the lines, so comparing the result with the source text also shows that no
// space or byte was lost or added at a break.
std::string joined(const std::vector<std::string>& lines) {
  return std::accumulate(lines.begin(), lines.end(), std::string());
}

TEST(Typesetter, EveryTargetLanguageShowsWithoutMissingGlyphs) {
  const std::pair<std::string_view, std::string_view> samples[] = {{"Japanese", "どこへ行くの？待ってよ！"},
                                                                   {"English", "Where are you going?"},
                                                                   {"Vietnamese", "Bạn đang đi đâu vậy?"},
                                                                   {"Portuguese", "Aonde você vai? Não!"},
                                                                   {"Spanish", "¿Adónde vas? ¡Espera!"},
                                                                   {"French", "Où vas-tu ? « Ça va. »"},
                                                                   {"German", "Wohin gehst du? Größer!"},
                                                                   {"Italian", "Dove stai andando? Perché?"},
                                                                   {"Russian", "Куда ты идёшь?"},
                                                                   {"Indonesian", "Kamu mau ke mana?"},
                                                                   {"Thai", "คุณจะไปไหนครับ"},
                                                                   {"Korean", "어디 가는 거야?"},
                                                                   {"Chinese Simplified", "你要去哪里？"},
                                                                   {"Chinese Traditional", "你要去哪裡？"},
                                                                   {"Polish", "Dokąd idziesz? Źle!"},
                                                                   {"Turkish", "Nereye gidiyorsun? Ağır iş!"},
                                                                   {"Arabic", "إلى أين أنت ذاهب؟"},
                                                                   {"Hindi", "तुम कहाँ जा रहे हो?"},
                                                                   {"Ukrainian", "Куди ти йдеш? Її ґанок."},
                                                                   {"Filipino / Tagalog", "Saan ka pupunta?"}};
  for (const auto& [language, text] : samples) {
    // The area is roomy on purpose: an overflow here would point to the font or the shaping, not
    // to a lack of space.
    const FittedText fitted = shared_typesetter().fit(text, {0, 0, 300, 200}, kSizes, kStyle, false);
    EXPECT_EQ(fitted.unknown_glyphs, 0) << language;
    EXPECT_FALSE(fitted.overflow) << language;
    EXPECT_EQ(joined(shared_typesetter().lines(fitted, kStyle)), text) << language;
  }
}

TEST(Typesetter, LatinTextTakesTheLetteringFaceWhenItHasEveryCharacter) {
  // One character missing from the lettering face moves the whole text to other families, so that
  // a line does not mix two faces.
  EXPECT_EQ(choose_font("Wait for me, Captain!").families, kLetteringFamily);
  EXPECT_NE(choose_font("Bạn đang đi đâu vậy?").families, kLetteringFamily) << "Vietnamese needs Noto";
  EXPECT_EQ(choose_font("待って").language, "ja");
  EXPECT_EQ(choose_font("기다려").language, "ko");
}

TEST(Typesetter, ThaiBreaksOnlyBetweenWords) {
  const std::vector<std::string> words{"ฉัน", "รัก", "แมว", "ของ", "เพื่อน", "มาก"};
  // Byte offsets at which a word may start. A Thai character takes 3 bytes in UTF-8, so these
  // words give 0, 9, 18, 27, 36, 54 and 63.
  std::vector<std::size_t> boundaries{0};
  for (const auto& word : words) boundaries.push_back(boundaries.back() + word.size());
  const FittedText fitted = shared_typesetter().fit(joined(words), {0, 0, 70, 400}, kSizes, kStyle, false);
  const auto lines = shared_typesetter().lines(fitted, kStyle);
  // With a single line the loop below would check nothing but offset 0, so the narrow area has to
  // force a break.
  ASSERT_GT(lines.size(), 1u);
  EXPECT_FALSE(fitted.break_words);
  std::size_t start = 0;
  for (const auto& line : lines) {
    EXPECT_NE(std::ranges::find(boundaries, start), boundaries.end()) << "a line starts inside a word: " << line;
    // Works as a running offset because the lines, put end to end, are the text itself.
    start += line.size();
  }
}

// Long texts are shaped in pieces; the pieces must not change where lines break.
TEST(Typesetter, ALongTextBreaksOnlyBetweenWordsAsAShortOneDoes) {
  const std::vector<std::string> words{"ฉัน", "รัก", "แมว", "ของ", "เพื่อน", "มาก"};
  std::string text;
  std::vector<std::size_t> boundaries{0};
  // 120 rounds of six words make 720 words and 7560 bytes without a single space, so a seam
  // between pieces can easily fall inside a word.
  for (int repeat = 0; repeat < 120; ++repeat) {
    for (const auto& word : words) {
      text += word;
      boundaries.push_back(text.size());
    }
  }
  const FittedText fitted = shared_typesetter().fit(text, {0, 0, 400, 4000}, kSizes, kStyle, false);
  const auto lines = shared_typesetter().lines(fitted, kStyle);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_FALSE(fitted.break_words);
  EXPECT_EQ(fitted.unknown_glyphs, 0);
  // Checked before the offsets below are relied on: a character dropped or doubled at a seam would
  // shift each later line start.
  EXPECT_EQ(joined(lines), text);
  std::size_t start = 0;
  for (const auto& line : lines) {
    EXPECT_NE(std::ranges::find(boundaries, start), boundaries.end()) << "a line starts inside a word: " << line;
    start += line.size();
  }
}

TEST(Typesetter, JapaneseBreaksBetweenCharactersWithoutSpaces) {
  const FittedText fitted =
      shared_typesetter().fit("明日の朝に出発しようと思っています", {0, 0, 120, 140}, kSizes, kStyle, false);
  EXPECT_GT(shared_typesetter().lines(fitted, kStyle).size(), 2u);
  EXPECT_FALSE(fitted.overflow);
  // A break between two kana or kanji is an ordinary one. The flag is for words split because they
  // are wider than the area.
  EXPECT_FALSE(fitted.break_words);
}

TEST(Typesetter, JapaneseAndChineseInATallAreaAreSetInColumns) {
  const PixelRect tall{500, 100, 120, 300};
  // The second value tells whether columns are expected. Korean keeps its rows even in this tall
  // area, as Latin text does.
  const std::pair<std::string_view, bool> cases[] = {{"どこへ行くんだ？待ってくれよ！", true},
                                                     {"你要去哪里？等等我！", true},
                                                     {"어디 가는 거야? 기다려!", false},
                                                     {"Where are you going?", false}};
  for (const auto& [text, vertical] : cases) {
    const FittedText fitted = shared_typesetter().fit(text, tall, kSizes, kStyle, false);
    EXPECT_EQ(fitted.vertical, vertical) << text;
    EXPECT_EQ(fitted.unknown_glyphs, 0) << text;
    EXPECT_FALSE(fitted.overflow) << text;
    // Three pixels of slack on each side take in the soft edges of the glyphs.
    EXPECT_TRUE(contains(padded(tall, 3, 3), fitted.drawn)) << text;
  }
  const FittedText columns = shared_typesetter().fit("どこへ行くんだ？待ってくれよ！", tall, kSizes, kStyle, false);
  EXPECT_GT(columns.drawn.h, columns.drawn.w);
  EXPECT_FALSE(shared_typesetter().fit("どこへ行くんだ？", {500, 100, 300, 120}, kSizes, kStyle, false).vertical)
      << "a wide area keeps lines";
}

TEST(Typesetter, MarkupInATranslationIsText) {
  // Read as markup, the tags would vanish and "&amp;" would shrink to "&", so the joined lines
  // would no longer equal the text.
  const std::string text = "<b>&amp; x</b> & <i>";
  const FittedText fitted = shared_typesetter().fit(text, {0, 0, 400, 100}, kSizes, kStyle, false);
  EXPECT_EQ(joined(shared_typesetter().lines(fitted, kStyle)), text);
}

TEST(Typesetter, PicksTheLargestSizeThatFitsAndBalancesTheLines) {
  const PixelRect area{100, 100, 200, 60};
  const FittedText fitted = shared_typesetter().fit("Then we leave at dawn, all of us.", area, kSizes, kStyle, false);
  EXPECT_FALSE(fitted.overflow);
  EXPECT_LT(fitted.size, kSizes.most);
  EXPECT_TRUE(contains(padded(area, 3, 3), fitted.drawn)) << "all but anti-aliasing inside";
  // Giving the same value three times pins the size, so fit cannot shrink the text to make it fit.
  // Overflow one pixel up shows that the first call had stopped at the largest size.
  const FittedText bigger = shared_typesetter().fit("Then we leave at dawn, all of us.", area,
                                                    {fitted.size + 1, fitted.size + 1, fitted.size + 1}, kStyle, false);
  EXPECT_TRUE(bigger.overflow) << "a larger size would not fit";
  EXPECT_FALSE(bigger.break_words) << "words break only when one is wider than the area";
  EXPECT_LT(fitted.wrap_width, area.w) << "lines balanced narrower than the area";
  EXPECT_NEAR(fitted.drawn.centre_x(), area.centre_x(), 2);
  EXPECT_NEAR(fitted.drawn.centre_y(), area.centre_y(), 2);
}

TEST(Typesetter, StrictGoesSmallerAndStaysInsideOthersOverflowAtTheLeastSize) {
  const std::string text = "This is far too much text for such a small box, really.";
  const PixelRect area{0, 0, 100, 30};
  const FittedText strict = shared_typesetter().fit(text, area, kSizes, kStyle, true);
  EXPECT_LT(strict.size, kSizes.least);
  // No padding here, unlike the other containment checks: strict text has to stay within the exact
  // box.
  EXPECT_TRUE(contains(area, strict.drawn));
  const FittedText balanced = shared_typesetter().fit(text, area, kSizes, kStyle, false);
  // Without strict the search ends at 12 px, even though the range goes down to 7, and the excess
  // is reported instead of hidden.
  EXPECT_EQ(balanced.size, kSizes.least);
  EXPECT_TRUE(balanced.overflow);
}

TEST(Typesetter, AWordWiderThanTheAreaBreaksOnlyAtTheLeastSize) {
  // The single word has no place to break and is too wide for 80 px even at 12 px. Splitting it
  // there lets it fit, as the height of 300 px has room for the pieces.
  const FittedText fitted = shared_typesetter().fit("Aaaaaaaaaaaaaaaaaaaargh!", {0, 0, 80, 300}, kSizes, kStyle, false);
  EXPECT_EQ(fitted.size, kSizes.least);
  EXPECT_TRUE(fitted.break_words);
  EXPECT_FALSE(fitted.overflow);
}

TEST(Typesetter, APlateFillsTheGapsBetweenWordsAndReachesBeyondTheOutline) {
  // Blue letters in a red outline on black: ground shows through the word space at mid-height
  // only without a plate.
  const auto ground_between_words = [](bool plate) {
    TextStyle style;
    style.ink = {0, 0, 255};
    style.outline = {255, 0, 0};
    style.plate = plate;
    // The range holds one size, 30, so the runs with and without a plate draw the same letters at
    // the same scale.
    const FittedText fitted = shared_typesetter().fit("mm mm", {0, 0, 400, 60}, {30, 30, 30}, style, false);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 60);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    shared_typesetter().draw(cr, fitted, style);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    // That memory belongs to the surface, which is why it is destroyed only after the count.
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) +
                      std::ptrdiff_t(fitted.drawn.y + fitted.drawn.h / 2) * cairo_image_surface_get_stride(surface);
    const auto ground = [&](int x) { return row[4 * x] < 40 && row[4 * x + 2] < 40; };  // B, G, R, A in memory
    // Trims the black margins, leaving the span from the first drawn pixel to the last. A row with
    // nothing on it ends with both at 399 and counts 1, so an empty drawing cannot pass for a
    // filled plate.
    int first = 0, last = 399;
    while (first < last && ground(first)) ++first;
    while (last > first && ground(last)) --last;
    int count = 0;
    for (int x = first; x <= last; ++x) count += ground(x);
    cairo_surface_destroy(surface);
    return count;
  };
  EXPECT_GT(ground_between_words(false), 0);
  EXPECT_EQ(ground_between_words(true), 0);

  TextStyle plated = kStyle;
  plated.plate = true;
  // Far taller than the 30 px text, so the plate has room to reach out above it.
  const PixelRect area{0, 0, 400, 200};
  const FittedText plain = shared_typesetter().fit("mm mm", area, {30, 30, 30}, kStyle, false);
  const FittedText on_plate = shared_typesetter().fit("mm mm", area, {30, 30, 30}, plated, false);
  EXPECT_EQ(on_plate.size, plain.size) << "the plate leaves the fit as it is";
  // The drawn box takes in the plate, so its top lies at least 10 px higher than that of the bare
  // text.
  EXPECT_LE(on_plate.drawn.y, plain.drawn.y - 10) << "the plate reaches beyond the outline";
}

}  // namespace
}  // namespace pw::inkpress
