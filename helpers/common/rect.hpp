// An axis-aligned rectangle in image pixels, origin at the top-left, held as doubles.
#pragma once

namespace pw::helpers {

struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace pw::helpers
