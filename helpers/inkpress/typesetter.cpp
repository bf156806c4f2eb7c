#include "inkpress/typesetter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <pango/pangocairo.h>

#include "core/text.hpp"
#include "inkpress/font_choice.hpp"

namespace pw::inkpress {
namespace {

constexpr double kSizeStep = 0.25;   // pixels; the fit's resolution
constexpr double kEmbolden = 0.035;  // of the font size: the stroke that makes semibold
constexpr int kAntialiasMargin = 2;
constexpr double kPlateMargin = 0.4;  // of the font size: the plate's reach beyond the outline
constexpr double kPlateFrame = 0.08;  // of the font size: the width of the plate's frame

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// One way of setting the text: what a layout is made from. `width` is the length of a line,
// which is a column's height in vertical text.
struct Setting {
  double size = 0;
  int width = 0;
  bool break_words = false;
  bool vertical = false;
};

// Japanese and Chinese in a tall area are set in columns, read right to left.
constexpr double kVerticalAspect = 1.2;

bool set_vertically(const FontChoice& font, const PixelRect& area) {
  return (font.language == "ja" || font.language.starts_with("zh")) && area.h >= kVerticalAspect * area.w;
}

struct Extent {
  // The ink, relative to the layout's top left: OCR boxes are boxes of ink too, so text fitted
  // by its ink comes out the size of the letters it replaces.
  PangoRectangle box{};
  int lines = 0;
};

double halo(double size, const TextStyle& style) { return size * style.outline_width / 100.0 / 2.0; }

// How far the pixels drawn reach beyond the ink: the outline's halo, the plate's margin, and
// their antialiased edge.
int reach_beyond_ink(double size, const TextStyle& style) {
  const double plate = style.plate ? kPlateMargin * size : 0;
  return int(std::ceil(halo(size, style) + plate)) + kAntialiasMargin;
}

// Valid UTF-8 without control characters other than line feeds, which break lines.
std::string plain_text(std::string_view raw) {
  std::string text;
  for (char32_t c : utf8_to_utf32(lossy_utf8(raw))) {
    if (c == '\r') continue;
    append_utf8(text, (c < 0x20 && c != '\n') || c == 0x7f ? U' ' : c);
  }
  return text;
}

// Pango shapes an item again for every line it wraps, so one long item costs time quadratic in
// its length (a model looping "ーーー…" gives 20,000 characters without a break). Items of about
// kItemLength characters keep the fit linear. The cuts fall at line break opportunities where
// there are any nearby, else between grapheme clusters; an attribute that changes nothing (font
// fallback, on by default) makes them.
constexpr int kItemLength = 200;

void cut_into_items(PangoAttrList* attributes, const std::string& text) {
  const int chars = int(g_utf8_strlen(text.data(), gssize(text.size())));
  if (chars <= kItemLength) return;
  std::vector<PangoLogAttr> log(std::size_t(chars) + 1);
  pango_get_log_attrs(text.data(), int(text.size()), -1, nullptr, log.data(), chars + 1);
  int item_start_char = 0;
  std::size_t item_start_byte = 0;
  const char* position = text.data();
  for (int i = 0; i < chars; ++i, position = g_utf8_next_char(position)) {
    const int length = i - item_start_char;
    const bool cut = (length >= kItemLength && log[std::size_t(i)].is_line_break) ||
                     (length >= 2 * kItemLength && log[std::size_t(i)].is_cursor_position);
    if (!cut) continue;
    const std::size_t byte = std::size_t(position - text.data());
    PangoAttribute* item = pango_attr_fallback_new(TRUE);
    item->start_index = guint(item_start_byte);
    item->end_index = guint(byte);
    pango_attr_list_insert(attributes, item);
    item_start_char = i;
    item_start_byte = byte;
  }
}

void set_source(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

}  // namespace

struct Typesetter::Impl {
  PangoContext* horizontal = nullptr;
  // Glyphs turned a quarter clockwise (gravity east), every one upright once the page is turned
  // back: the layout is drawn rotated by a quarter.
  PangoContext* vertical = nullptr;

  LayoutPtr layout(const std::string& text, const FontChoice& font, const Setting& setting,
                   const TextStyle& style) const {
    LayoutPtr layout(pango_layout_new(setting.vertical ? vertical : horizontal));
    pango_layout_set_text(layout.get(), text.data(), int(text.size()));
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.families.c_str());
    pango_font_description_set_weight(description,
                                      style.weight == TextWeight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description, setting.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), description);
    pango_font_description_free(description);
    PangoAttrList* attributes = pango_attr_list_new();
    if (!font.language.empty()) {
      pango_attr_list_insert(attributes, pango_attr_language_new(pango_language_from_string(font.language.c_str())));
    }
    cut_into_items(attributes, text);
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);
    // Lines centred; columns start at one top, as lettered.
    pango_layout_set_alignment(layout.get(), setting.vertical ? PANGO_ALIGN_LEFT : PANGO_ALIGN_CENTER);
    pango_layout_set_wrap(layout.get(), setting.break_words ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
    pango_layout_set_width(layout.get(), std::max(1, setting.width) * PANGO_SCALE);
    pango_layout_set_line_spacing(layout.get(), float(style.line_spacing));
    return layout;
  }

  LayoutPtr layout_of(const FittedText& text, const TextStyle& style) const {
    return layout(text.text, choose_font(text.text), {text.size, text.wrap_width, text.break_words, text.vertical},
                  style);
  }

  Extent measure(PangoLayout* layout) const {
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    return {ink.width > 0 && ink.height > 0 ? ink : logical, pango_layout_get_line_count(layout)};
  }
};

namespace {

PangoContext* make_context(bool vertical) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  if (vertical) {
    pango_context_set_base_gravity(context, PANGO_GRAVITY_EAST);
    pango_context_set_gravity_hint(context, PANGO_GRAVITY_HINT_STRONG);
    PangoMatrix turn = PANGO_MATRIX_INIT;
    pango_matrix_rotate(&turn, -90);
    pango_context_set_matrix(context, &turn);
  }
  return context;
}

}  // namespace

namespace {

// Room along the lines and across them: width and height, or height and width for columns.
struct Room {
  int along = 0;
  int across = 0;
};

struct Measured {
  Extent extent;
  bool too_long = true;  // a line longer than the room along
  bool too_deep = true;  // the lines take more than the room across
  bool fits() const { return !too_long && !too_deep; }
};

// Trying settings of one text in one room, which the outline's halo makes smaller.
struct Fitting {
  const Typesetter::Impl& impl;
  const std::string& text;
  const FontChoice& font;
  const TextStyle& style;
  Room room;
  bool vertical;

  Measured measure(Setting setting) const {
    const double h = halo(setting.size, style);
    const double along = room.along - 2 * h;
    const double across = room.across - 2 * h;
    Measured m;
    if (along < 1 || across < 1) return m;
    setting.width = std::min(setting.width, int(along));
    m.extent = impl.measure(impl.layout(text, font, setting, style).get());
    m.too_long = m.extent.box.width > along;
    m.too_deep = m.extent.box.height > across;
    return m;
  }

  // Lines as long as the room allows at this size.
  Setting full_width(double size) const {
    return {size, std::max(1, int(room.along - 2 * halo(size, style))), false, vertical};
  }

  // The largest size in [low, high] that fits, to the fit's step.
  std::optional<double> largest_size(double low, double high) const {
    if (high < low || !measure(full_width(low)).fits()) return std::nullopt;
    if (measure(full_width(high)).fits()) return high;
    while (high - low > kSizeStep) {
      const double middle = (low + high) / 2;
      (measure(full_width(middle)).fits() ? low : high) = middle;
    }
    return low;
  }

  // Balanced lines: the shortest line length that needs no more lines.
  int balanced_width(const Setting& setting, int lines) const {
    int low = 1, high = setting.width;
    while (high - low > 1) {
      const int middle = (low + high) / 2;
      const Measured narrower = measure(Setting{setting.size, middle, setting.break_words, setting.vertical});
      (narrower.fits() && narrower.extent.lines <= lines ? high : low) = middle;
    }
    return high;
  }
};

// Centres the ink (`box`, in layout space) on the area and notes the pixels it may touch.
void place(FittedText& fitted, const PangoRectangle& box, int reach) {
  const PixelRect& area = fitted.area;
  PixelRect ink;
  if (fitted.vertical) {  // turned a quarter clockwise: layout (u, v) lands on page (x - v, y + u)
    fitted.x = area.centre_x() + box.y + box.height / 2.0;
    fitted.y = area.centre_y() - (box.x + box.width / 2.0);
    ink = {int(std::floor(fitted.x - box.y - box.height)), int(std::floor(fitted.y + box.x)), box.height + 1,
           box.width + 1};
  } else {
    fitted.x = area.centre_x() - (box.x + box.width / 2.0);
    fitted.y = area.centre_y() - (box.y + box.height / 2.0);
    ink = {int(std::floor(fitted.x + box.x)), int(std::floor(fitted.y + box.y)), box.width + 1, box.height + 1};
  }
  fitted.drawn = padded(ink, reach, reach);
  if (fitted.clip) fitted.drawn = intersected(fitted.drawn, area);
}

}  // namespace

Typesetter::Typesetter() : impl_(std::make_unique<Impl>()) {
  impl_->horizontal = make_context(false);
  impl_->vertical = make_context(true);
}

Typesetter::~Typesetter() {
  g_object_unref(impl_->horizontal);
  g_object_unref(impl_->vertical);
}

FittedText Typesetter::fit(std::string_view raw_text, const PixelRect& area, const SizeRange& sizes,
                           const TextStyle& style, bool clip) const {
  FittedText fitted;
  fitted.text = plain_text(raw_text);
  fitted.area = area;
  fitted.clip = clip;
  const FontChoice font = choose_font(fitted.text);
  fitted.vertical = set_vertically(font, area);
  const Fitting fitting{
      *impl_, fitted.text, font, style, fitted.vertical ? Room{area.h, area.w} : Room{area.w, area.h}, fitted.vertical};

  std::optional<double> size = fitting.largest_size(sizes.least, sizes.most);
  if (!size && clip) size = fitting.largest_size(sizes.smallest, sizes.least);
  Setting setting = fitting.full_width(size.value_or(clip ? sizes.smallest : sizes.least));
  Measured measured = fitting.measure(setting);
  if (measured.too_long) {  // a word longer than a whole line: only now break inside words
    setting.break_words = true;
    measured = fitting.measure(setting);
  }
  fitted.overflow = !measured.fits();
  if (measured.fits() && measured.extent.lines > 1)
    setting.width = fitting.balanced_width(setting, measured.extent.lines);

  const auto layout = impl_->layout(fitted.text, font, setting, style);
  fitted.size = setting.size;
  fitted.wrap_width = setting.width;
  fitted.break_words = setting.break_words;
  fitted.unknown_glyphs = pango_layout_get_unknown_glyphs_count(layout.get());
  place(fitted, impl_->measure(layout.get()).box, reach_beyond_ink(setting.size, style));
  return fitted;
}

std::vector<std::string> Typesetter::lines(const FittedText& text, const TextStyle& style) const {
  const auto layout = impl_->layout_of(text, style);
  const std::string_view set(pango_layout_get_text(layout.get()));
  std::vector<std::string> lines;
  for (GSList* line = pango_layout_get_lines_readonly(layout.get()); line; line = line->next) {
    const auto* l = static_cast<PangoLayoutLine*>(line->data);
    lines.emplace_back(set.substr(std::size_t(l->start_index), std::size_t(l->length)));
  }
  return lines;
}

namespace {

// A rectangle with corners rounded by `radius`, as the current path.
void rounded_rectangle(cairo_t* cr, const PixelRect& r, double radius) {
  radius = std::min({radius, r.w / 2.0, r.h / 2.0});
  const double left = r.x, top = r.y, right = r.right(), bottom = r.bottom();
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, top + radius, radius, -std::numbers::pi / 2, 0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, std::numbers::pi / 2);
  cairo_arc(cr, left + radius, bottom - radius, radius, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, left + radius, top + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

bool has_ink(PangoLayout* layout) {
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  return ink.width > 0 && ink.height > 0;
}

// The plate fills what the text may touch, its frame just inside that.
void paint_plate(cairo_t* cr, const FittedText& text, const TextStyle& style) {
  const PixelRect plate = padded(text.drawn, -kAntialiasMargin, -kAntialiasMargin);
  rounded_rectangle(cr, plate, 2 * kPlateMargin * text.size);
  set_source(cr, style.outline);
  cairo_fill_preserve(cr);
  set_source(cr, style.ink);
  cairo_set_line_width(cr, std::max(1.5, kPlateFrame * text.size));
  cairo_stroke(cr);
}

}  // namespace

void Typesetter::draw(cairo_t* cr, const FittedText& text, const TextStyle& style) const {
  const auto layout = impl_->layout_of(text, style);
  cairo_save(cr);
  if (text.clip) {
    cairo_rectangle(cr, text.area.x, text.area.y, text.area.w, text.area.h);
    cairo_clip(cr);
  }
  if (style.plate && has_ink(layout.get())) paint_plate(cr, text, style);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_translate(cr, text.x, text.y);
  if (text.vertical) cairo_rotate(cr, std::numbers::pi / 2);
  if (style.outline_width > 0) {
    cairo_move_to(cr, 0, 0);
    pango_cairo_layout_path(cr, layout.get());
    set_source(cr, style.outline);
    cairo_set_line_width(cr, 2 * halo(text.size, style));
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 0, 0);
  set_source(cr, style.ink);
  if (style.weight == TextWeight::Semibold) {
    pango_cairo_layout_path(cr, layout.get());
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, kEmbolden * text.size);
    cairo_stroke(cr);
  } else {
    pango_cairo_show_layout(cr, layout.get());
  }
  cairo_restore(cr);
}

}  // namespace pw::inkpress
