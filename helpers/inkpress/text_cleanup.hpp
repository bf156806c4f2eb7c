// Removing the original text of one group before its translation is drawn.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

#include "inkpress/page_rect.hpp"
#include "inkpress/speech_bubble.hpp"
#include "records/inkpress_command_line.hpp"

namespace pw::inkpress {

struct Cleanup {
  std::vector<PixelRect> areas;  // every pixel that changed lies in one of them
  bool used_bubble = false;      // bubble_clean found its bubble (else it fell back to text inpaint)
};

// `boxes` are the OCR boxes of the group's blocks, `other_text` those of the page's other
// blocks, `bubble` the bubble found around the group.
//   white_fill: each box with its margin painted white;
//   text_inpaint: within each box and margin only the letters: on a plain background (or the
//     plain inside of the box or bubble framed close around them) they take its colour, with the
//     marks of the line that lie a little beyond its box; on screentone or artwork they and their
//     outline's halo are covered with the texture of a patch beside them that holds no text, or
//     inpainted where there is none;
//   bubble_clean: the inside of the bubble painted its colour, or text_inpaint without one.
Cleanup clean_text(cv::Mat& page, CleanupMode mode, std::span<const PixelRect> boxes,
                   std::span<const PixelRect> other_text, const std::optional<SpeechBubble>& bubble);

}  // namespace pw::inkpress
