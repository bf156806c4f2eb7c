// Shared by the inkpress suites: generated pages with their OCR blocks, translations by id,
// rendering in process, and comparing pixels.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "fixtures/test_pages.hpp"
#include "inkpress/ground_groups.hpp"
#include "inkpress/page_renderer.hpp"
#include "inkpress/page_text.hpp"
#include "inkpress/text_mask.hpp"

namespace pw::inkpress::testing {

using Translations = std::vector<std::pair<std::string, std::string>>;

inline TranslationPayload translation_payload(const Translations& pairs) {
  TranslationPayload payload;
  for (const auto& [id, text] : pairs) payload.translations.push_back({id, "", std::nullopt, text, 1.0, false, ""});
  return payload;
}

inline OcrPayload ocr_of(const test_pages::TestPage& page) {
  OcrPayload ocr{double(page.width), double(page.height), {}};
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    ocr.blocks.push_back({test_pages::line_id(i), page.lines[i].text, 1.0, page.lines[i].box});
  }
  return ocr;
}

// A generated page, its OCR blocks (the drawn lines, b001 on) and its pixels.
struct Sample {
  std::filesystem::path path;
  test_pages::TestPage truth;
  OcrPayload ocr;
  PageImage image;
};

inline Sample generated(test_pages::PageKind kind, const std::filesystem::path& folder,
                        const test_pages::PageOptions& options = {}) {
  const auto path = folder / (std::string(test_pages::kind_name(kind)) + (options.lettering ? "" : ".bare") + ".png");
  auto page = test_pages::make_test_page(kind, path, options).value();
  OcrPayload ocr = ocr_of(page);
  return {path, std::move(page), std::move(ocr), load_page_image(path).value()};
}

inline const Typesetter& shared_typesetter() {
  static const Typesetter typesetter;
  return typesetter;
}

struct Rendered {
  PageText text;
  RenderedPage page;
};

inline Rendered render(const Sample& sample, const Translations& translations, const RenderOptions& options = {}) {
  PageText text =
      page_text(sample.ocr, translation_payload(translations), options, sample.image.width(), sample.image.height());
  split_by_ground(text, sample.image.pixels());
  RenderedPage page = render_page(sample.image, text, options, shared_typesetter());
  return {std::move(text), std::move(page)};
}

// 255 where two images of one size differ in any colour channel.
inline cv::Mat1b changed_pixels(const PageImage& a, const PageImage& b) {
  cv::Mat difference;
  cv::absdiff(a.pixels(), b.pixels(), difference);
  std::vector<cv::Mat> channels;
  cv::split(difference, channels);
  cv::Mat1b changed = (channels[0] | channels[1] | channels[2]) > 0;
  return changed;
}

// The same mask without the given rectangles.
inline cv::Mat1b outside(cv::Mat1b mask, const std::vector<PixelRect>& rects) {
  for (const auto& r : rects) {
    const cv::Rect clipped = cv_rect(r) & cv::Rect(0, 0, mask.cols, mask.rows);
    mask(clipped).setTo(0);
  }
  return mask;
}

// Every rectangle a render may change: cleaned areas and drawn text.
inline std::vector<PixelRect> touched_areas(const RenderedPage& page) {
  std::vector<PixelRect> rects;
  for (const auto& group : page.groups) {
    rects.insert(rects.end(), group.cleanup.areas.begin(), group.cleanup.areas.end());
    rects.push_back(group.text.drawn);
  }
  return rects;
}

}  // namespace pw::inkpress::testing
