#include "inkpress/page_renderer.hpp"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "inkpress/plain_room.hpp"
#include "inkpress/speech_bubble.hpp"
#include "inkpress/text_area.hpp"
#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

constexpr double kMaxSizeOverMedian = 1.4;
constexpr double kDarkBackground = 0.45;
constexpr double kMinOutlineContrast = 0.2;
// Ground is busy (texture rather than plain colour) where this share of its pixels differ by
// more than kDetailContrast grey levels from the mean of their 3x3 neighbourhood.
constexpr double kBusyShare = 0.12;
constexpr int kDetailContrast = 40;
// Room grown over a plain box stops this far (at least) short of its edge.
constexpr int kPlainMargin = 12;

double luminance(const Rgb& c) { return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0; }

std::vector<PixelRect> member_boxes(const PageText& text, const TextGroup& group) {
  std::vector<PixelRect> boxes;
  for (std::size_t index : group.members) boxes.push_back(*text.blocks[index].box);
  return boxes;
}

struct Ground {
  double luminance = 1;  // mean, 0 to 1
  bool busy = false;     // hatching, tone or artwork rather than a plain colour
};

Ground ground_under(const cv::Mat& cleaned, const PixelRect& rect) {
  const PixelRect under = intersected(rect, bounds_of(cleaned));
  if (under.empty()) return {};
  cv::Mat grey, blurred, detail;
  cv::cvtColor(cleaned(cv_rect(under)), grey, cv::COLOR_BGRA2GRAY);
  // Texture is fine detail all over: many pixels stand out from their neighbours. A plain
  // colour, or two (a white fill on a black box), has detail only along its edges.
  cv::blur(grey, blurred, {3, 3});
  cv::absdiff(grey, blurred, detail);
  const double detailed = cv::countNonZero(detail > kDetailContrast) / double(under.area());
  return {cv::mean(grey)[0] / 255.0, detailed > kBusyShare};
}

// On busy ground an outline alone lets the strokes and dots around come close to the letters,
// where they read as more letters: the text gets a plate (unless outlines are turned off).
TextStyle style_for(const TextStyle& style, const Ground& ground) {
  TextStyle fitted = style;
  if (ground.busy && style.outline_width > 0) fitted.plate = true;
  return fitted;
}

// Black letters on light ground, white on dark, judged under where the text goes; an outline
// of the letters' own colour would not show, so it then takes the other one. On busy ground
// the letters take the colour opposite the outline's, which sets them off. Colours do not
// change the fit, so they are chosen after it.
void choose_colours(TextStyle& style, const cv::Mat& cleaned, const PixelRect& drawn) {
  const PixelRect under = intersected(drawn, bounds_of(cleaned));
  if (under.empty()) return;
  const Ground ground = ground_under(cleaned, under);
  const bool dark_ink =
      ground.busy && style.outline_width > 0 ? luminance(style.outline) >= 0.5 : ground.luminance >= kDarkBackground;
  style.ink = dark_ink ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  if (std::abs(luminance(style.outline) - luminance(style.ink)) < kMinOutlineContrast) {
    style.outline = style.ink == Rgb{0, 0, 0} ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  }
}

// Whether the clean-up left the letters' place the bubble's own colour. A white fill in a black
// box does not: the text then keeps to the white, not to the box.
bool keeps_bubble_ground(const cv::Mat& cleaned, const PixelRect& box, const SpeechBubble& bubble) {
  const PixelRect inside = intersected(padded(box, -1, -1), bounds_of(cleaned));
  if (inside.empty()) return true;
  const Background ground = surrounding_background(cleaned, inside, 1);
  const cv::Vec3b& a = ground.colour;
  const cv::Vec3b& b = bubble.colour;
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) <= kBackgroundTolerance;
}

// Sizes far above the page's median size are brought down to it, so one page keeps one voice.
void even_out_sizes(std::vector<GroupRender>& groups, SizeRange sizes, bool clip, const Typesetter& typesetter) {
  std::vector<double> fitted;
  for (const auto& group : groups) {
    if (!group.text.overflow) fitted.push_back(group.text.size);
  }
  if (fitted.empty()) return;
  std::ranges::nth_element(fitted, fitted.begin() + std::ptrdiff_t(fitted.size() / 2));
  sizes.most = std::max(sizes.least, fitted[fitted.size() / 2] * kMaxSizeOverMedian);
  for (auto& group : groups) {
    if (group.text.size > sizes.most)
      group.text = typesetter.fit(group.text.text, group.text.area, sizes, group.style, clip);
  }
}

// Text that fits before text that overflows, then the larger.
bool better_fit(const FittedText& a, const FittedText& b) {
  if (a.overflow != b.overflow) return !a.overflow;
  return a.size > b.size;
}

void fit_all(std::vector<GroupRender>& groups, const PageText& text, const RenderOptions& options,
             const cv::Mat& cleaned, const Typesetter& typesetter) {
  const SizeRange sizes = font_sizes(options, text.width, text.height);
  const bool clip = options.fit == FitMode::Strict;
  const BoxIndex index = index_text(text);
  const TextStyle style{options.weight, options.line_spacing, options.outline_width, options.outline_colour, {0, 0, 0}};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const TextGroup& group = text.groups[g];
    const bool in_bubble = groups[g].bubble && keeps_bubble_ground(cleaned, group.box, *groups[g].bubble);
    const std::optional<PixelRect> bubble_area = in_bubble ? std::optional(groups[g].bubble->text_area) : std::nullopt;
    PixelRect area = text_area(group.box, bubble_area, options.fit, text.width, text.height, other_boxes(index, group));
    if (!bubble_area) area = plain_room(cleaned, group.box, area, std::max(kPlainMargin, text_margin(group.box)));
    groups[g].style = style_for(style, ground_under(cleaned, area));
    groups[g].text = typesetter.fit(group.text, area, sizes, groups[g].style, clip);
    if (!in_bubble) continue;
    for (const PixelRect& squarer : groups[g].bubble->squarer_areas) {
      FittedText fitted = typesetter.fit(group.text, squarer, sizes, groups[g].style, clip);
      if (better_fit(fitted, groups[g].text)) groups[g].text = std::move(fitted);
    }
  }
  even_out_sizes(groups, sizes, clip, typesetter);
  for (auto& group : groups) choose_colours(group.style, cleaned, group.text.drawn);
}

}  // namespace

RenderedPage clean_page(const PageImage& source, const PageText& text, const RenderOptions& options) {
  RenderedPage page{source.copy(), std::vector<GroupRender>(text.groups.size())};
  const cv::Mat original = source.pixels();
  const BoxIndex index = index_text(text);
  for (std::size_t g = 0; g < text.groups.size(); ++g) {
    page.groups[g].bubble = find_speech_bubble(original, text.groups[g].box, other_boxes(index, text.groups[g]));
  }
  cv::Mat pixels = page.image.pixels();
  for (std::size_t g = 0; g < text.groups.size(); ++g) {
    GroupRender& group = page.groups[g];
    group.cleanup = clean_text(pixels, options.cleanup, member_boxes(text, text.groups[g]),
                               other_boxes(index, text.groups[g]), group.bubble);
  }
  page.image.changed();
  return page;
}

void typeset_page(RenderedPage& page, const PageText& text, const RenderOptions& options,
                  const Typesetter& typesetter) {
  fit_all(page.groups, text, options, page.image.pixels(), typesetter);
  cairo_t* cr = cairo_create(page.image.surface());
  for (const auto& group : page.groups) typesetter.draw(cr, group.text, group.style);
  cairo_destroy(cr);
}

RenderedPage render_page(const PageImage& source, const PageText& text, const RenderOptions& options,
                         const Typesetter& typesetter) {
  RenderedPage page = clean_page(source, text, options);
  typeset_page(page, text, options, typesetter);
  return page;
}

}  // namespace pw::inkpress
