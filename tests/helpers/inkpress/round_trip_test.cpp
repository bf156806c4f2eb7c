// Reading a rendered bubble back with lexiscan: the original words are gone, the translation is there.
#include <set>

#include <gtest/gtest.h>

#include "core/child_process.hpp"
#include "core/files.hpp"
#include "core/text.hpp"
#include "support/inkpress_fixture.hpp"
#include "support/temp_dir.hpp"

namespace pw::inkpress {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Lower-case words of a text, without punctuation.
std::set<std::string> words(std::string_view text) {
  // Anything that is not a letter ends a word, so "WHERE DID" gives "where" and "did", and an
  // apostrophe splits a word in two. As a set it ignores order and repeats.
  std::set<std::string> out;
  std::string word;
  // The added space ends the last word, which would otherwise never be stored when the text ends
  // in a letter.
  for (char32_t c : utf8_to_utf32(to_lower(text)) + U" ") {
    if (is_alphabetic(c)) {
      append_utf8(word, c);
    } else if (!word.empty()) {
      // exchange hands over the finished word and leaves an empty one for the next.
      out.insert(std::exchange(word, {}));
    }
  }
  return out;
}

// Drops white space but keeps punctuation, so line breaks and spacing chosen by the recogniser do
// not count as errors.
std::u32string letters(std::string_view text) {
  std::u32string out;
  for (char32_t c : utf8_to_utf32(to_lower(text))) {
    if (!is_white_space(c)) out.push_back(c);
  }
  return out;
}

// The part of a rendered page, written as PNG and recognised.
std::string recognise(const PageImage& page, const PixelRect& part, const fs::path& folder) {
  PageImage crop(part.w, part.h, false);
  // The crop has the size of the part, so copyTo writes into its existing pixels instead of
  // allocating a new matrix. changed() follows the write and comes before the encoding.
  page.pixels()(cv_rect(part)).copyTo(crop.pixels());
  crop.changed();
  EXPECT_TRUE(write_file(folder / "crop.png", encode_png(crop).value()));
  const auto out = run_process(fs::path(PANELWRIGHT_HELPER_DIR) / "lexiscan",
                               {(folder / "crop.png").string(), (folder / "crop.json").string(), "default", "en-US"});
  EXPECT_TRUE(out && out->succeeded()) << (out ? out->stderr_bytes : out.error());
  const OcrPayload ocr = json::read<OcrPayload>(read_text_file(folder / "crop.json").value()).value();
  std::string text;
  for (const auto& block : ocr.blocks) text += block.text + " ";
  return text;
}

class RoundTrip : public pw::testing::TempDirTest {};

TEST_F(RoundTrip, ARenderedBubbleReadsAsItsTranslationAndNoneOfTheOriginal) {
  const Sample english = generated(test_pages::PageKind::English, root);
  const std::string translation = "Show me your secret chart now!";
  for (CleanupMode mode : {CleanupMode::TextInpaint, CleanupMode::BubbleClean}) {
    RenderOptions options;
    options.cleanup = mode;
    const Rendered rendered = render(english, {{"b001", "Show me your"}, {"b002", "secret chart now!"}}, options);
    ASSERT_EQ(rendered.page.groups.size(), 1u);
    // The bubble's bounds are read below, so the test has to stop here if none was found.
    ASSERT_TRUE(rendered.page.groups[0].bubble);
    const std::string read =
        recognise(rendered.page.image, padded(rendered.page.groups[0].bubble->bounds, 10, 10), root);

    // Compares whole words, so "your" in the translation is not mistaken for the original "you".
    for (const auto& word : words("WHERE DID YOU HIDE THE MAP?")) {
      EXPECT_FALSE(words(read).contains(word)) << word << " still read in: " << read;
    }
    const std::u32string expected = letters(translation);
    const double error_rate = double(test_pages::edit_distance(letters(read), expected)) / double(expected.size());
    // The expected text has 25 characters without spaces: two wrong ones give 0.08 and pass, three
    // give 0.12 and fail.
    EXPECT_LT(error_rate, 0.1) << "read back: " << read;
  }
}

}  // namespace
}  // namespace pw::inkpress
