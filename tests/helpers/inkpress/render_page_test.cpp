/*
 * Renders generated pages in the different cleanup modes and judges the result by its pixels. A
 * sample holds the page image, its OCR blocks and the truth about its lines; render takes it
 * through grouping, cleanup and typesetting, while clean_page stops before the new letters so that
 * the cleaned ground can be examined alone. The groups of the page text and of the rendered page
 * share one index, and block indices also serve as indices into the truth's lines, so neither
 * order may change. Many checks leave out the area of the new text, since what lies under it
 * cannot be told from the letters.
 */
#include <set>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <pango/pangocairo.h>

#include "inkpress/overlay.hpp"
#include "inkpress/page_renderer.hpp"
#include "support/inkpress_fixture.hpp"
#include "support/temp_dir.hpp"

namespace pw::inkpress {
namespace {

using namespace testing;
using test_pages::PageKind;

// Sentences run across entries, as with b001 and b002, because each entry belongs to one
// recognised line. The ten lines end up in five groups.
const Translations kEnglishToFrench{{"b001", "Où as-tu"},
                                    {"b002", "caché la carte ?"},
                                    {"b003", "Je te l'ai déjà dit."},
                                    {"b004", "Elle est sous"},
                                    {"b005", "le vieux pont !"},
                                    {"b006", "Alors on part"},
                                    {"b007", "à l'aube."},
                                    {"b008", "Attendez-moi,"},
                                    {"b009", "capitaine Rowan !"},
                                    {"b010", "Pendant ce temps, au port..."}};

RenderOptions with_cleanup(CleanupMode mode) {
  RenderOptions options;
  options.cleanup = mode;
  return options;
}

// Pixels of `rect` outside every drawn text that fail `keep`.
template <class Keep>
int stray_pixels(const RenderedPage& page, const PixelRect& rect, Keep keep) {
  // The order matters: the rectangle is switched on first, then every drawn text is switched off,
  // including texts of other groups that reach into it. `rect` must lie inside the page, since
  // OpenCV throws on a region outside the matrix.
  cv::Mat1b mask(page.image.height(), page.image.width(), std::uint8_t(0));
  mask(cv_rect(rect)).setTo(255);
  for (const auto& group : page.groups) mask(cv_rect(group.text.drawn)).setTo(0);
  const cv::Mat pixels = page.image.pixels();
  int stray = 0;
  for (int y = rect.y; y < rect.bottom(); ++y) {
    for (int x = rect.x; x < rect.right(); ++x) {
      if (mask(y, x) && !keep(pixels.at<cv::Vec4b>(y, x))) ++stray;
    }
  }
  return stray;
}

// Demands exact white in the three colour channels and ignores alpha.
bool white(const cv::Vec4b& p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// Bold black letters in a white outline, as lettered over artwork; gives their box.
PixelRect letter_over_art(PageImage& page, const char* text, double x, double y) {
  cairo_t* cr = cairo_create(page.surface());
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_text(layout, text, -1);
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans Bold 22px");
  pango_layout_set_font_description(layout, font);
  // Pango keeps its own copy of the description, so this one can be freed before the layout is
  // used.
  pango_font_description_free(font);
  cairo_move_to(cr, x, y);
  pango_cairo_layout_path(cr, layout);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The stroke is centred on the letter's edge, so 2.5 of its 5 pixels fall outside the letter.
  // The padding of 3 in the returned box covers them.
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // cairo_stroke clears the path and with it the current point, so the position has to be set
  // again. The black letters come second in order to cover the inner half of the white stroke.
  cairo_move_to(cr, x, y);
  cairo_set_source_rgb(cr, 0, 0, 0);
  pango_cairo_show_layout(cr, layout);
  PangoRectangle ink;
  // The ink extents are relative to the layout's origin, which is why the position is added to
  // them below. They hug the visible letters, unlike the logical extents, which include line
  // spacing.
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  g_object_unref(layout);
  cairo_destroy(cr);
  return padded({int(x) + ink.x, int(y) + ink.y, ink.width, ink.height}, 3, 3);  // the outline
}

class RenderPage : public pw::testing::TempDirTest {};

TEST_F(RenderPage, EveryModeChangesNothingOutsideTheCleanedAndTypesetAreas) {
  const Sample english = generated(PageKind::English, root);
  for (CleanupMode mode : {CleanupMode::WhiteFill, CleanupMode::TextInpaint, CleanupMode::BubbleClean}) {
    const Rendered rendered = render(english, kEnglishToFrench, with_cleanup(mode));
    ASSERT_EQ(rendered.page.image.width(), english.image.width());
    ASSERT_EQ(rendered.page.image.height(), english.image.height());
    ASSERT_EQ(rendered.page.groups.size(), 5u);
    const cv::Mat1b changed = changed_pixels(english.image, rendered.page.image);
    // Guards against a render that does nothing, which would pass the next check trivially.
    EXPECT_GT(cv::countNonZero(changed), 1000) << int(mode);
    // No pixel outside the areas that cleanup and typesetting report may differ from the source,
    // not even by one grey level.
    EXPECT_EQ(cv::countNonZero(outside(changed, touched_areas(rendered.page))), 0) << int(mode);
  }
}

TEST_F(RenderPage, APageWithNothingToDrawIsTheSourceUnchanged) {
  const Sample english = generated(PageKind::English, root);
  // A blank translation and an id that no block has both lead to no group at all.
  const Rendered rendered = render(english, {{"b001", "  "}, {"b404", "nobody"}});
  EXPECT_TRUE(rendered.page.groups.empty());
  EXPECT_EQ(cv::countNonZero(changed_pixels(english.image, rendered.page.image)), 0);
}

TEST_F(RenderPage, WhiteFillIsWhiteButForTheNewText) {
  const Rendered rendered =
      render(generated(PageKind::DarkPanel, root), {{"b001", "LA NUIT"}, {"b003", "Quelque part"}},
             with_cleanup(CleanupMode::WhiteFill));
  for (const auto& group : rendered.page.groups) {
    // Looks at the areas the cleanup reports rather than the OCR boxes, so all that was filled has
    // to be white, even on the dark panel.
    for (const auto& area : group.cleanup.areas) EXPECT_EQ(stray_pixels(rendered.page, area, white), 0);
  }
}

TEST_F(RenderPage, WhiteFillSetsEachTranslationOnItsOwnWhiteEvenInABlackBox) {
  const Sample page = generated(PageKind::MangaGrounds, root, {7});
  // Makes sure the generated page holds the case under test; without a dark box the checks in the
  // loop would never run.
  ASSERT_TRUE(std::ranges::any_of(page.truth.lines, [](const auto& line) { return line.role == "dark_box"; }));
  Translations english;
  for (const auto& block : page.ocr.blocks) english.push_back({block.id, "river lamp green"});
  const RenderOptions options = with_cleanup(CleanupMode::WhiteFill);
  const Rendered rendered = render(page, english, options);
  // Uses the grouping and options of the full render, so its ground is the one the new letters
  // stand on. The rendered page itself would count the black letters as dark ground.
  const RenderedPage cleaned = clean_page(page.image, rendered.text, options);
  cv::Mat grey;
  cv::cvtColor(cleaned.image.pixels(), grey, cv::COLOR_BGRA2GRAY);
  int in_boxes = 0;
  for (std::size_t g = 0; g < rendered.page.groups.size(); ++g) {
    // The first member is a block index, used here to look up the line of the truth at the same
    // position.
    if (page.truth.lines[rendered.text.groups[g].members.front()].role != "dark_box") continue;
    ++in_boxes;
    // The letters and their outline, short of the antialiased edge of what they may touch.
    const PixelRect under = intersected(padded(rendered.page.groups[g].text.drawn, -3, -3), bounds_of(grey));
    // Less than one percent of the pixels under the text may be dark. For an area of 100 by 40
    // that means fewer than 40 pixels.
    EXPECT_LT(cv::countNonZero(grey(cv_rect(under)) < 128), under.area() / 100) << rendered.text.groups[g].text;
  }
  // Exactly one group has to reach the check above, so a dark box lost in grouping fails here.
  EXPECT_EQ(in_boxes, 1);
}

TEST_F(RenderPage, InpaintAndBubbleCleanLeaveNoOriginalLetters) {
  const Sample english = generated(PageKind::English, root);
  for (CleanupMode mode : {CleanupMode::TextInpaint, CleanupMode::BubbleClean}) {
    const Rendered rendered = render(english, kEnglishToFrench, with_cleanup(mode));
    for (const auto& block : rendered.text.blocks) {
      // One channel is enough because the page's art and lettering are grey, where blue, green and
      // red agree.
      const auto light = [](const cv::Vec4b& p) { return p[0] > 200; };
      // The two extra pixels catch the soft edges of letters that reach past the recognised box.
      // Pixels under the new text are not judged.
      EXPECT_EQ(stray_pixels(rendered.page, padded(*block.box, 2, 2), light), 0) << block.id << " " << int(mode);
    }
  }
  const Sample dark = generated(PageKind::DarkPanel, root);
  const Rendered rendered = render(dark, {{"b003", "Quelque part"}}, with_cleanup(CleanupMode::TextInpaint));
  const auto black = [](const cv::Vec4b& p) { return p[0] < 60; };
  // Here the leftovers would be light instead of dark, so the test is turned round: all but the
  // new text must stay below 60.
  EXPECT_EQ(stray_pixels(rendered.page, *rendered.text.blocks[2].box, black), 0) << "white letters on the panel";
  EXPECT_EQ(rendered.page.groups[0].style.ink, (Rgb{255, 255, 255})) << "white letters stay white";
  EXPECT_EQ(rendered.page.groups[0].style.outline, (Rgb{0, 0, 0})) << "a white outline would not show";
}

TEST_F(RenderPage, InpaintErasesMarksStackedAboveTheRecognisedBox) {
  // The recognizer's box of "เจอกันพรุ่งนี้" leaves out the tone mark stacked over its last vowel.
  Sample thai = generated(PageKind::Thai, root);
  BBox& recognised = thai.ocr.blocks[6].bbox;
  // Moves the top edge down by 6 and takes 6 off the height, so the bottom stays where it was and
  // only the strip with the tone mark is lost.
  recognised.y += 6;
  recognised.h -= 6;
  // Taken from the truth, which still has the full height, so the check covers the strip that the
  // shortened box leaves out.
  const PixelRect drawn = *pixel_rect(thai.truth.lines[6].box, thai.image.width(), thai.image.height());
  for (CleanupMode mode : {CleanupMode::TextInpaint, CleanupMode::BubbleClean}) {
    const RenderOptions options = with_cleanup(mode);
    const PageText text = page_text(thai.ocr, translation_payload({{"b007", "See you"}}), options, thai.image.width(),
                                    thai.image.height());
    // Only cleans, so that no new letters can hide a mark that was left behind.
    const RenderedPage cleaned = clean_page(thai.image, text, options);
    const auto light = [](const cv::Vec4b& p) { return p[0] > 200; };
    EXPECT_EQ(stray_pixels(cleaned, padded(drawn, 1, 1), light), 0) << int(mode);
    const cv::Mat1b changed = changed_pixels(thai.image, cleaned.image);
    // Reaching beyond the recognised box is allowed only if the reported areas include the extra
    // pixels.
    EXPECT_EQ(cv::countNonZero(outside(changed, touched_areas(cleaned))), 0) << int(mode);
  }
}

TEST_F(RenderPage, InpaintOnScreentoneAndHatchingRestoresTheTextureUnderTheLetters) {
  const Sample english = generated(PageKind::English, root);
  // Letters go onto a copy, which leaves english.image as the exact picture of what should come
  // back.
  PageImage lettered = english.image.copy();
  const PixelRect on_tone = letter_over_art(lettered, "BOOM CRASH", 80, 1165);
  const PixelRect on_hatching = letter_over_art(lettered, "Quiet...", 560, 1052);
  const Sample sample{
      english.path, english.truth,
      OcrPayload{
          1000.0,
          1500.0,
          {{"b001", "BOOM CRASH", 1, {double(on_tone.x), double(on_tone.y), double(on_tone.w), double(on_tone.h)}},
           {"b002",
            "Quiet...",
            1,
            {double(on_hatching.x), double(on_hatching.y), double(on_hatching.w), double(on_hatching.h)}}}},
      lettered.copy()};
  // U+2060, the word joiner, has no ink but is not white space. The translation therefore counts
  // as text and the block is cleaned, while nothing is drawn over the restored texture.
  const Rendered rendered =
      render(sample, {{"b001", "\u2060"}, {"b002", "\u2060"}}, with_cleanup(CleanupMode::TextInpaint));
  for (const PixelRect& box : {on_tone, on_hatching}) {
    const cv::Mat1b changed = changed_pixels(english.image, rendered.page.image)(cv_rect(box));
    EXPECT_LT(cv::countNonZero(changed), box.area() / 50)
        << "more than 2 % of the box differs from the page before lettering";
  }
}

// Mean grey-level difference of two images over a rectangle.
double mean_difference(const PageImage& a, const PageImage& b, const PixelRect& rect) {
  // Working in grey gives a pixel one value, so a colour difference is not counted once per
  // channel. The rectangle must lie inside both images.
  cv::Mat grey_a, grey_b, difference;
  cv::cvtColor(a.pixels()(cv_rect(rect)), grey_a, cv::COLOR_BGRA2GRAY);
  cv::cvtColor(b.pixels()(cv_rect(rect)), grey_b, cv::COLOR_BGRA2GRAY);
  cv::absdiff(grey_a, grey_b, difference);
  return cv::mean(difference)[0];
}

TEST_F(RenderPage, LettersOnBlackBoxesTightBubblesAndHaloedOnHatchingGiveTheArtBack) {
  const Sample page = generated(PageKind::MangaHeavy, root, {7});
  // The same kind and seed without the lettering: the art under the letters, which serves as the
  // expected result.
  const Sample bare = generated(PageKind::MangaHeavy, root, {7, false});
  Translations invisible;
  for (const auto& block : page.ocr.blocks) invisible.push_back({block.id, "\u2060"});
  // Makes sure the looser checks for halo lines further down have something to work on.
  ASSERT_TRUE(std::ranges::any_of(page.truth.lines, [](const auto& line) { return line.role == "halo"; }));
  for (CleanupMode mode : {CleanupMode::TextInpaint, CleanupMode::BubbleClean}) {
    const RenderOptions options = with_cleanup(mode);
    const PageText text =
        page_text(page.ocr, translation_payload(invisible), options, page.image.width(), page.image.height());
    const RenderedPage cleaned = clean_page(page.image, text, options);
    // Goes through the truth's lines rather than the groups, so a line that grouping or cleanup
    // passed over is checked too.
    for (std::size_t i = 0; i < page.truth.lines.size(); ++i) {
      const auto& line = page.truth.lines[i];
      const PixelRect box = padded(*pixel_rect(line.box, page.image.width(), page.image.height()), 3, 3);
      // Letters left, white boxes on dark ground or grey smudges differ from the bare page by far
      // more. On fine hatching the ground under a halo is not given back that closely: there
      // the letters' own pixels (dark where the bare page is light) must be dark no more.
      if (line.role != "halo") {
        // If one pixel in twenty were off by the full 255, the mean would be 12.75 and fail.
        // Slight differences spread over the whole box still pass.
        EXPECT_LT(mean_difference(cleaned.image, bare.image, box), 12) << line.role << " " << line.text << int(mode);
        continue;
      }
      cv::Mat before, after, art;
      cv::cvtColor(page.image.pixels()(cv_rect(box)), before, cv::COLOR_BGRA2GRAY);
      cv::cvtColor(cleaned.image.pixels()(cv_rect(box)), after, cv::COLOR_BGRA2GRAY);
      cv::cvtColor(bare.image.pixels()(cv_rect(box)), art, cv::COLOR_BGRA2GRAY);
      // Selects pixels that are dark on the lettered page and clearly light on the bare one, so
      // only the lettering can have darkened them. Dark strokes of the hatching itself are left
      // out.
      const cv::Mat1b letters = (before < 100) & (art > 155);
      // Fewer than a fifth may still be dark. The comparison is strict, so an empty mask fails as
      // well (0 < 0) instead of passing unnoticed.
      EXPECT_LT(cv::countNonZero(letters & (after < 100)), cv::countNonZero(letters) / 5) << line.text;
      // The hatching comes back rather than a grey smudge, whose grey levels hardly vary.
      cv::Scalar mean, after_spread, art_spread;
      // Only the two spreads are compared; the mean is overwritten by the second call and not
      // used.
      cv::meanStdDev(after, mean, after_spread);
      cv::meanStdDev(art, mean, art_spread);
      // A flat fill has a spread near 0, whereas restored strokes alternate between dark and
      // light. Three quarters of the bare page's spread is required.
      EXPECT_GT(after_spread[0], 0.75 * art_spread[0]) << line.text;
    }
  }
}

TEST_F(RenderPage, ABoxOverMostOfThePageRemovesLettersButNotTheLineArt) {
  Sample page = generated(PageKind::MangaMedium, root, {7});
  // Replaces all recognised blocks with a single one that covers nearly everything, as a
  // recogniser may report for a whole drawing. Treating it as a text area to be wiped would take
  // the artwork with it.
  page.ocr.blocks = {{"b001", "?", 0.5, {5, 5, 990, 1490}}};
  cv::Mat1b art;
  cv::cvtColor(page.image.pixels(), art, cv::COLOR_BGRA2GRAY);
  // Becomes a mask of 255 where the source is dark. It is taken from the lettered page, so it
  // includes the letters that are meant to go, which is one reason the limit below is 0.7 and not
  // close to 1.
  art = art < 128;
  for (CleanupMode mode : {CleanupMode::WhiteFill, CleanupMode::TextInpaint, CleanupMode::BubbleClean}) {
    const RenderOptions options = with_cleanup(mode);
    const PageText text = page_text(page.ocr, translation_payload({{"b001", "\u2060"}}), options, page.image.width(),
                                    page.image.height());
    const RenderedPage cleaned = clean_page(page.image, text, options);
    cv::Mat1b kept;
    cv::cvtColor(cleaned.image.pixels(), kept, cv::COLOR_BGRA2GRAY);
    // Counts only pixels that were dark before and still are, so dark pixels added by the cleanup
    // cannot make up for lost lines.
    kept = (kept < 128) & art;
    EXPECT_GT(cv::countNonZero(kept), 0.7 * cv::countNonZero(art)) << int(mode);
  }
}

TEST_F(RenderPage, BubbleCleanPaintsTheBubblesItFindsAndFallsBackElsewhere) {
  const Rendered rendered =
      render(generated(PageKind::English, root), kEnglishToFrench, with_cleanup(CleanupMode::BubbleClean));
  int bubbles = 0;
  for (std::size_t g = 0; g < rendered.page.groups.size(); ++g) {
    const GroupRender& group = rendered.page.groups[g];
    // b010 is the one text outside a bubble, so it is the group expected to fall back to another
    // cleanup.
    const bool narration = rendered.text.blocks[rendered.text.groups[g].members[0]].id == "b010";
    EXPECT_EQ(group.cleanup.used_bubble, !narration) << g;
    // The checks below read group.bubble, which is only relied on where the bubble was used.
    if (!group.cleanup.used_bubble) continue;
    ++bubbles;
    EXPECT_TRUE(contains(group.bubble->bounds, rendered.text.groups[g].box));
    // The area is tested against the bubble's bounding rectangle, not its curved outline.
    EXPECT_TRUE(contains(group.bubble->bounds, group.text.area)) << "typeset inside the bubble";
    // Both the removed words and any tint inside the area would show up here as pixels that are
    // not exactly white.
    EXPECT_EQ(stray_pixels(rendered.page, group.text.area, white), 0);
  }
  EXPECT_EQ(bubbles, 4);
}

TEST_F(RenderPage, VerticalColumnsOfABubbleTakeOneHorizontalTranslation) {
  const Rendered rendered = render(generated(PageKind::VerticalJapanese, root), {{"b001", "Where are you going?"},
                                                                                 {"b002", "Wait for me!"},
                                                                                 {"b003", "This town is"},
                                                                                 {"b004", "far too quiet,"},
                                                                                 {"b005", "I think."},
                                                                                 {"b006", "Tomorrow morning,"},
                                                                                 {"b007", "let's set off."},
                                                                                 {"b008", "Thank you."}});
  std::vector<std::string> texts;
  for (const auto& group : rendered.text.groups) texts.push_back(group.text);
  // The columns merge as 2, 3, 2 and 1 blocks, and each group's translations are joined with
  // spaces in block order, although the source is Japanese: the translated text decides the
  // spacing.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Where are you going? Wait for me!", "This town is far too quiet, I think.",
                                      "Tomorrow morning, let's set off.", "Thank you."}));
  for (const auto& group : rendered.page.groups) {
    // The joined text has to fit horizontally into a bubble shaped for upright columns.
    EXPECT_FALSE(group.text.overflow) << group.text.text;
    EXPECT_TRUE(group.bubble.has_value()) << group.text.text;
  }
}

TEST_F(RenderPage, TranslationsOnBusyGroundAreDarkOnAFramedLightPlate) {
  const Sample english = generated(PageKind::English, root);
  PageImage lettered = english.image.copy();
  const PixelRect on_hatching = letter_over_art(lettered, "Quiet...", 560, 1052);
  const Sample sample{
      english.path, english.truth,
      OcrPayload{1000.0,
                 1500.0,
                 {english.ocr.blocks[2],
                  {"b002",
                   "Quiet...",
                   1,
                   {double(on_hatching.x), double(on_hatching.y), double(on_hatching.w), double(on_hatching.h)}}}},
      lettered.copy()};
  // The bubble's block comes first in the OCR list, so group 0 is the text in the bubble and group
  // 1 the one on the hatching. The order of the translations has no influence on this.
  const Rendered rendered = render(sample, {{"b003", "Je te l'ai déjà dit."}, {"b002", "Silence..."}});
  ASSERT_EQ(rendered.page.groups.size(), 2U);
  const TextStyle& in_bubble = rendered.page.groups[0].style;
  const TextStyle& on_art = rendered.page.groups[1].style;
  EXPECT_EQ(on_art.ink, (Rgb{0, 0, 0}));
  EXPECT_EQ(on_art.outline, (Rgb{255, 255, 255}));
  EXPECT_TRUE(on_art.plate);
  EXPECT_FALSE(in_bubble.plate);

  // Along the middle of the plate's top edge: the dark frame, then plain light ground down to
  // the letters, where the hatching was.
  const PixelRect& drawn = rendered.page.groups[1].text.drawn;
  const cv::Mat pixels = rendered.page.image.pixels();
  const auto grey = [&](int x, int y) {
    const cv::Vec4b p = pixels.at<cv::Vec4b>(y, x);
    return (p[0] + p[1] + p[2]) / 3;
  };
  // Keeps to the middle third of the edge, away from the corners, where the frame may not run
  // straight.
  for (int x = drawn.x + drawn.w / 3; x < drawn.x + 2 * drawn.w / 3; ++x) {
    // Takes the darkest of three rows, since antialiasing can spread the frame's line over
    // neighbouring rows. From the fifth row on the plate must be light.
    EXPECT_LT(std::min({grey(x, drawn.y + 1), grey(x, drawn.y + 2), grey(x, drawn.y + 3)}), 100) << x;
    for (int y = drawn.y + 5; y < drawn.y + 9; ++y) EXPECT_GT(grey(x, y), 200) << x << "," << y;
  }

  // A translation with nothing to see draws no plate: the cleaned ground stays.
  const Rendered invisible = render(sample, {{"b003", "\u2060"}, {"b002", "\u2060"}});
  // Cleaning alone with the same grouping gives the reference. Any plate or frame drawn for the
  // invisible text would differ from it.
  const RenderedPage cleaned = clean_page(sample.image, invisible.text, RenderOptions{});
  cv::Mat difference;
  cv::absdiff(invisible.page.image.pixels(), cleaned.image.pixels(), difference);
  // countNonZero accepts a single channel only; reshape(1) lays the four channels side by side, so
  // a difference in any of them counts.
  EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
}

TEST_F(RenderPage, BubbleTranslationsStayOverTheirSourceWhereTheTextRunsCloseToTheOutline) {
  // Several seeds vary the layout, so that the result does not hang on one lucky arrangement of
  // bubbles.
  for (int seed : {1, 2, 3}) {
    const Sample page = generated(PageKind::MangaLight, root, {seed});
    Translations english;
    for (const auto& block : page.ocr.blocks) english.push_back({block.id, "river lamp green"});
    const Rendered rendered = render(page, english);
    ASSERT_FALSE(rendered.page.groups.empty()) << "seed " << seed;
    for (std::size_t g = 0; g < rendered.page.groups.size(); ++g) {
      const PixelRect source = rendered.text.groups[g].box;
      // Some overlap with the source box is enough here; the text may be larger or shifted, but it
      // must not drift off to another part of the bubble.
      EXPECT_FALSE(intersected(rendered.page.groups[g].text.drawn, source).empty())
          << "seed " << seed << " group at " << source.x << "," << source.y;
    }
  }
}

// The role of a group's first line on a generated page.
const std::string& role_of(const Sample& page, const Rendered& rendered, std::size_t group) {
  // Returns a reference into `page`, so the sample must outlive it. A group's role is that of its
  // first member, which is valid only while groups do not mix roles.
  return page.truth.lines[rendered.text.groups[group].members.front()].role;
}

TEST_F(RenderPage, EachTextKeepsItsOwnGroundAndIsDrawnOverItsPlace) {
  const Sample page = generated(PageKind::MangaGrounds, root, {7});
  Translations english;
  for (const auto& block : page.ocr.blocks) english.push_back({block.id, "river lamp green"});
  for (CleanupMode mode : {CleanupMode::TextInpaint, CleanupMode::BubbleClean}) {
    const Rendered rendered = render(page, english, with_cleanup(mode));
    std::set<std::string> roles;
    for (std::size_t g = 0; g < rendered.page.groups.size(); ++g) {
      const std::string& role = role_of(page, rendered, g);
      roles.insert(role);
      for (std::size_t member : rendered.text.groups[g].members) {
        // Checks that assumption for every member, because the lookups by first member rest on it.
        EXPECT_EQ(page.truth.lines[member].role, role) << "a box and the panel under it are never one group";
      }
      const PixelRect source = rendered.text.groups[g].box;
      const FittedText& drawn = rendered.page.groups[g].text;
      // The centre may move by half the source's height plus 20 pixels: for a source 40 high, by
      // less than 40. The fixed part keeps the limit usable for very flat boxes.
      EXPECT_LT(std::abs(drawn.drawn.centre_y() - source.centre_y()), source.h / 2.0 + 20) << role << int(mode);
      EXPECT_LT(std::abs(drawn.drawn.centre_x() - source.centre_x()), source.w / 2.0 + 20) << role << int(mode);
      if (role == "caption_tone") {  // the box stays white around the new text
        const auto light = [](const cv::Vec4b& p) { return p[0] > 200; };
        EXPECT_EQ(stray_pixels(rendered.page, padded(source, 4, 4), light), 0) << int(mode);
      }
      if (role == "tall_bubble") {  // the bubble's room, not the column's
        EXPECT_GT(drawn.area.w, source.w + 10) << int(mode);
        EXPECT_FALSE(drawn.overflow);
      }
    }
    // Every role has to turn up, otherwise the checks that apply to a single role could be skipped
    // without notice.
    EXPECT_EQ(roles,
              (std::set<std::string>{"caption_tone", "dark_box", "narration_dark", "narration_light", "tall_bubble"}));
  }
}

TEST_F(RenderPage, StrictKeepsEveryTextInsideItsArea) {
  RenderOptions strict;
  // The long translations put pressure on the fit, so that Strict has to make the text fit instead
  // of letting it run past the area.
  strict.fit = FitMode::Strict;
  const Rendered rendered =
      render(generated(PageKind::TileCut, root),
             {{"b001", "The crossing by the river has been closed since the storm of last winter"},
              {"b003", "Meet me at noon by the old well behind the market square"}},
             strict);
  for (const auto& group : rendered.page.groups) EXPECT_TRUE(contains(group.text.area, group.text.drawn));
}

TEST_F(RenderPage, TheOutlineIsDrawnUnderTheTextInItsColourAndWidthZeroDrawsNone) {
  const Sample english = generated(PageKind::English, root);
  const auto red_pixels = [&](double width) {
    RenderOptions options;
    options.outline_colour = {255, 0, 0};
    options.outline_width = width;
    const Rendered rendered = render(english, {{"b003", "Je te l'ai déjà dit."}}, options);
    cv::Mat1b red;
    // OpenCV reads the pixels as BGRA, so the range asks for little blue and green (up to 80) and
    // much red (200 or more), with any alpha. Faint edge pixels that blend into white or black
    // fall outside it.
    cv::inRange(rendered.page.image.pixels(), cv::Scalar(0, 0, 200, 0), cv::Scalar(80, 80, 255, 255), red);
    return cv::countNonZero(red);
  };
  // Also shows that the page has no red of its own, so the counts below come from the outline
  // alone.
  EXPECT_EQ(red_pixels(0), 0);
  const int thin = red_pixels(10);
  EXPECT_GT(thin, 200);
  // Compared with the thin outline rather than a fixed count, which would depend on the font's
  // rendering.
  EXPECT_GT(red_pixels(30), thin);
}

TEST_F(RenderPage, TheOverlayShowsOcrBoxesGroupsAndTextAreas) {
  // Only two lines are translated, which leaves b003 as an example of a block that is recognised
  // but not drawn.
  const Rendered rendered = render(generated(PageKind::English, root), {{"b001", "Où"}, {"b002", "caché ?"}});
  const PageImage overlay = draw_overlay(rendered.page, rendered.text);
  ASSERT_EQ(overlay.width(), rendered.page.image.width());
  const cv::Mat pixels = overlay.pixels();
  const auto colour_at = [&](int x, int y) { return pixels.at<cv::Vec4b>(y, x); };
  // The arguments are in BGR order. The tolerance of 40 allows for lines blended with the page
  // beneath them.
  const auto is = [](const cv::Vec4b& p, int b, int g, int r) {
    return std::abs(p[0] - b) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - r) < 40;
  };
  const PixelRect b003 = *rendered.text.blocks[2].box;  // not translated: grey dashes
  int grey = 0;
  for (int x = b003.x; x < b003.right(); ++x) grey += is(colour_at(x, b003.y), 115, 115, 115);
  // The line is dashed, so only part of the top edge is grey; a third of its width is enough to
  // tell it from stray pixels.
  EXPECT_GT(grey, b003.w / 3);
  const PixelRect b001 = *rendered.text.blocks[0].box;  // drawn: red
  // Samples the left edge at half height, away from the corners.
  EXPECT_TRUE(is(colour_at(b001.x, int(b001.centre_y())), 25, 25, 230));
  const GroupRender& group = rendered.page.groups[0];  // its text area: green
  EXPECT_TRUE(is(colour_at(group.text.area.x, int(group.text.area.centre_y())), 51, 166, 25));
  EXPECT_GT(cv::countNonZero(changed_pixels(overlay, rendered.page.image)), 2000);
}

}  // namespace
}  // namespace pw::inkpress
