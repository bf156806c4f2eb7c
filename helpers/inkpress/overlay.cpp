/*
 * Draws diagnostic frames and labels over a copy of the rendered page, leaving the page itself
 * untouched. One pen owns the Cairo context and the line and label sizes, scaled to the page.
 * Groups are drawn first, then blocks, then the legend, so later marks cover earlier ones.
 * Rendered groups and text groups are paired by position, so both arguments must come from the
 * same page text.
 */
#include "inkpress/overlay.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <pango/pangocairo.h>

#include "inkpress/text_area.hpp"

namespace pw::inkpress {
namespace {

struct Colour {
  double r, g, b;
};
constexpr Colour kBlockColour{0.90, 0.10, 0.10};
constexpr Colour kUntouchedColour{0.45, 0.45, 0.45};
constexpr Colour kGroupColour{0.10, 0.30, 0.95};
constexpr Colour kBubbleColour{0.00, 0.70, 0.80};
constexpr Colour kAreaColour{0.10, 0.65, 0.20};
constexpr Colour kOverflowColour{0.85, 0.00, 0.85};

class OverlayPen {
 public:
  // The minimums keep marks readable on small pages: scale 2 gives 4 pixel lines and 26 pixel
  // labels, scale 0.5 gives 2 and 12.
  OverlayPen(cairo_surface_t* surface, double scale)
      : cr_(cairo_create(surface)), line_(std::max(2.0, 2.0 * scale)), label_size_(std::max(12.0, 13.0 * scale)) {}
  ~OverlayPen() { cairo_destroy(cr_); }
  // The destructor releases the context, so a copied pen would release it twice.
  OverlayPen(const OverlayPen&) = delete;
  OverlayPen& operator=(const OverlayPen&) = delete;

  void box(const PixelRect& r, const Colour& c, bool dashed = false) {
    // Save and restore keep the dash pattern from leaking into the next box.
    cairo_save(cr_);
    cairo_set_source_rgb(cr_, c.r, c.g, c.b);
    cairo_set_line_width(cr_, line_);
    if (dashed) {
      const double dash[] = {3 * line_, 2 * line_};
      cairo_set_dash(cr_, dash, 2, 0);
    }
    // Cairo centres a stroke on its path, so the path is inset by half a line to keep the ink
    // inside the box. With a 2 pixel line, a box from 10 to 110 gets a path from 11 to 109. The
    // minimum of 1 keeps a box thinner than the line visible.
    cairo_rectangle(cr_, r.x + line_ / 2, r.y + line_ / 2, std::max(1.0, r.w - line_), std::max(1.0, r.h - line_));
    cairo_stroke(cr_);
    cairo_restore(cr_);
  }

  // A label on a light plate; `above` puts it over (x, y) instead of under it.
  void label(const std::string& text, double x, double y, const Colour& c, bool above) {
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans Bold");
    // An absolute size is in device units, so the label does not vary with the font resolution.
    pango_font_description_set_absolute_size(font, label_size_ * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // The plate and the text both hang from this top edge, which needs the measured height when
    // the label goes above.
    const double top = above ? y - h - 2 : y + 2;
    cairo_set_source_rgba(cr_, 1, 1, 1, 0.85);
    cairo_rectangle(cr_, x - 2, top - 1, w + 4, h + 2);
    cairo_fill(cr_);
    cairo_set_source_rgb(cr_, c.r, c.g, c.b);
    cairo_move_to(cr_, x, top);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
  }

  void legend() {
    const std::pair<const char*, Colour> entries[] = {{"OCR block", kBlockColour}, {"not translated", kUntouchedColour},
                                                      {"group", kGroupColour},     {"speech bubble", kBubbleColour},
                                                      {"text area", kAreaColour},  {"overflow", kOverflowColour}};
    double y = 4;
    for (const auto& [name, colour] : entries) {
      label(std::string("\u25A0 ") + name, 6, y, colour, false);
      y += label_size_ * 1.5;
    }
  }

 private:
  cairo_t* cr_;
  double line_;
  double label_size_;
};

std::string group_label(std::size_t number, const GroupRender& group) {
  // Number 7 at size 23.6 reads "g007 24px".
  std::string label = fmt::format("g{:03} {:.0f}px", number, group.text.size);
  if (group.text.overflow) label += " overflow";
  return label;
}

}  // namespace

PageImage draw_overlay(const RenderedPage& rendered, const PageText& text) {
  PageImage overlay = rendered.image.copy();
  OverlayPen pen(overlay.surface(), page_type_scale(text.width, text.height));
  for (std::size_t g = 0; g < rendered.groups.size(); ++g) {
    const GroupRender& group = rendered.groups[g];
    if (group.bubble) pen.box(group.bubble->bounds, kBubbleColour);
    pen.box(group.text.area, kAreaColour);
    if (group.text.overflow) pen.box(group.text.drawn, kOverflowColour, true);
    // The group's frame is moved 4 pixels outwards, so it does not hide the frame of a block that
    // fills the same box.
    const PixelRect around = padded(text.groups[g].box, 4, 4);
    pen.box(around, kGroupColour);
    pen.label(group_label(g + 1, group), around.x, around.bottom(), kGroupColour, false);
  }
  for (const auto& block : text.blocks) {
    // A block without a box has no place on the page, and the box is dereferenced below.
    if (!block.box || !block.has_text) continue;
    const Colour colour = block.drawn() ? kBlockColour : kUntouchedColour;
    pen.box(*block.box, colour, !block.drawn());
    pen.label(block.id, block.box->x, block.box->y, colour, true);
  }
  pen.legend();
  return overlay;
}

}  // namespace pw::inkpress
