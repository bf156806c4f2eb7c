// Where a group's translation is typeset and at which sizes, by fit mode: pure geometry.
#pragma once

#include <optional>
#include <span>

#include "inkpress/page_rect.hpp"
#include "inkpress/typesetter.hpp"
#include "records/inkpress_command_line.hpp"

namespace pw::inkpress {

// Pages larger than this (in both directions) get proportionally larger type, so the sizes of
// the settings mean the same on a high-resolution scan.
inline constexpr double kReferenceWidth = 1200;
inline constexpr double kReferenceArea = 1200.0 * 1700.0;

double page_type_scale(int page_width, int page_height);

// The font sizes of a fit mode in pixels: the settings' sizes times the font scale and the
// page's type scale; readable raises them, strict may go down to 60 % of the least (6 px at
// the least).
SizeRange font_sizes(const RenderOptions& options, int page_width, int page_height);

// The area a group's translation is fitted into:
//   with a bubble: its text area (the group's own box when that is larger);
//   without: strict keeps the group's box; balanced widens it a little and gives a narrow
//   column the width of a short line; readable grows more. A grown box stays on the page and
//   keeps off the boxes of other text (`others`), else the group's box is used.
PixelRect text_area(const PixelRect& group_box, const std::optional<PixelRect>& bubble_area, FitMode fit,
                    int page_width, int page_height, std::span<const PixelRect> others);

}  // namespace pw::inkpress
