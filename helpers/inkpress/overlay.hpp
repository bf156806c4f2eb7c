// The box overlay: the rendered page with what the renderer saw drawn on top, so a user can see
// why a translation overflowed or what a clean-up covered.
#pragma once

#include "inkpress/page_image.hpp"
#include "inkpress/page_renderer.hpp"

namespace pw::inkpress {

// Red: OCR blocks with their ids; grey dashes: blocks left as they are; blue: groups, with
// their number and font size; cyan: speech bubbles found; green: the area each translation was
// fitted into; magenta: text that overflowed it. A legend sits in the top left corner.
PageImage draw_overlay(const RenderedPage& rendered, const PageText& text);

}  // namespace pw::inkpress
