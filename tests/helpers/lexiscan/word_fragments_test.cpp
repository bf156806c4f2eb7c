#include "lexiscan/word_fragments.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"

namespace pw::helpers {
namespace {

// A word whose letters are all `height` pixels high, read with `confidence`; its other marks
// are small and stand high, as punctuation does.
ReadWord word(std::string text, float confidence, double height) {
  ReadWord w{text, confidence, BBox{0, 0, 10.0 * double(text.size()), height}, {}};
  for (char32_t c : utf8_to_utf32(text)) {
    const bool letter = is_alphabetic(c) || is_numeric(c);
    w.symbols.push_back(ReadSymbol{utf32_to_utf8(std::u32string(1, c)), confidence,
                                   letter ? BBox{0, 0, 10, height} : BBox{0, -0.3 * height, 4, 0.25 * height}});
  }
  return w;
}

// The word with its symbol `index` at `box`.
ReadWord with_box(ReadWord w, std::size_t index, BBox box) {
  w.symbols[index].box = box;
  return w;
}

TEST(WordFragments, TextureReadBesideWordsIsLeftOut) {
  const struct {
    std::vector<ReadWord> words;
    const char* kept;
  } cases[] = {
      {{word("ww", 0.3f, 30), word("Cloud", 0.95f, 30)}, "Cloud"},  // hatching left of a word
      {{word("not", 0.96f, 39), word("yet", 0.9f, 39), word("_", 0.0f, 6)}, "not yet"},
      {{word("anell", 0.88f, 39), word("*", 0.11f, 20)}, "anell"},  // symbols, unsure
      {{word("cloud", 0.93f, 40), word("|", 0.9f, 3)}, "cloud"},    // sure, but a speck
      {{word("7", 0.52f, 40), word("small", 0.95f, 30), word("bright", 0.97f, 30)}, "small bright"},
      // Bits of texture in the gap between two words, read as a mark that joins them.
      {{word("we,walk", 0.6f, 30)}, "we walk"},
      {{word("‘open‘the", 0.61f, 30), word("door", 0.96f, 30)}, "‘open the door"},
      // Or as a mark that joins letters, but of another size or place: an apostrophe reaching
      // down among the small letters, a hyphen half as tall as a letter.
      {{with_box(word("kept'his", 0.9f, 30), 4, BBox{0, -2, 8, 22})}, "kept his"},
      {{with_box(word("The-river", 0.9f, 30), 3, BBox{0, 5, 12, 17})}, "The river"},
      // Texture glued to a word's ends: too large for punctuation, a quote down among the small
      // letters, or marks before the letters of a word read unsurely.
      {{with_box(word("lamp*", 0.9f, 20), 4, BBox{0, 0, 30, 18})}, "lamp"},
      {{with_box(word("“river", 0.9f, 20), 0, BBox{0, -6, 20, 5})}, "river"},
      {{with_box(word("seven’", 0.9f, 20), 5, BBox{0, 4, 4, 4})}, "seven"},
      {{word("#,.quick", 0.41f, 30), word("silver", 0.96f, 30)}, "quick silver"},
  };
  for (const auto& c : cases) {
    const KeptWords kept = without_fragments(c.words);
    EXPECT_TRUE(kept.changed) << c.kept;
    EXPECT_EQ(kept.text, c.kept);
  }
}

// The box of a line is that of the words kept: texture left of a caption's words, read as a
// word and left out, must not stretch the place the translation is drawn in.
TEST(WordFragments, TheKeptBoxIsTheKeptWords) {
  const auto at = [](ReadWord w, double x, double y) {
    w.box.x = x, w.box.y = y;
    return w;
  };
  const KeptWords kept = without_fragments(
      {at(word("ww", 0.3f, 30), 0, 4), at(word("Cloud", 0.95f, 30), 60, 10), at(word("river", 0.95f, 30), 120, 12)});
  EXPECT_EQ(kept.text, "Cloud river");
  EXPECT_DOUBLE_EQ(kept.box.x, 60);
  EXPECT_DOUBLE_EQ(kept.box.y, 10);
  EXPECT_DOUBLE_EQ(kept.box.w, 110);
  EXPECT_DOUBLE_EQ(kept.box.h, 32);
}

TEST(WordFragments, RealShortWordsStay) {
  const std::vector<std::vector<ReadWord>> lines{
      {word("I", 0.95f, 30), word("know", 0.96f, 30)},
      {word("yet", 0.47f, 38), word("a", 0.47f, 28)},  // a line read unsurely as a whole
      {word("OK", 0.9f, 40), word("quiet", 0.96f, 40)},
      {word("Wait", 0.95f, 30), word("!?", 0.85f, 30)},
      {word("|", 0.1f, 3)},                               // one word: the reader judges the line
      {word("ー", 0.2f, 4), word("ラーメン", 0.9f, 30)},  // Japanese has small marks of its own
      {word("don't", 0.9f, 30), word("well-known", 0.9f, 30), word("e.g.", 0.9f, 30)},
      {word("and/or", 0.9f, 30), word("1,000", 0.9f, 30), word("3:30", 0.9f, 30)},
      // Real punctuation at a word's ends, of normal size and read surely; a sentence's end even
      // in a word read unsurely; marks beside digits.
      {word("“Hello,", 0.9f, 30), word("(twice)", 0.9f, 30), word("well…", 0.5f, 30)},
      {word("(1)", 0.4f, 30), word("$5", 0.4f, 30)},
  };
  for (const auto& words : lines) {
    const KeptWords kept = without_fragments(words);
    EXPECT_FALSE(kept.changed) << words.front().text;
  }
}

}  // namespace
}  // namespace pw::helpers
