// Rendering one page: every group's original text cleaned first, then every translation
// typeset into its area.
#pragma once

#include <optional>
#include <vector>

#include "core/result.hpp"
#include "inkpress/page_image.hpp"
#include "inkpress/page_text.hpp"
#include "inkpress/speech_bubble.hpp"
#include "inkpress/text_cleanup.hpp"
#include "inkpress/typesetter.hpp"
#include "records/inkpress_command_line.hpp"

namespace pw::inkpress {

struct GroupRender {
  std::optional<SpeechBubble> bubble;  // the speech bubble found around the group
  Cleanup cleanup;
  FittedText text;
  TextStyle style;
};

struct RenderedPage {
  PageImage image;
  std::vector<GroupRender> groups;  // one for each group of the page text, in its order
};

RenderedPage render_page(const PageImage& source, const PageText& text, const RenderOptions& options,
                         const Typesetter& typesetter);

// The two halves of render_page: the page with every group's original text removed (the
// bubbles are found on the source first), then every translation fitted and drawn on it.
RenderedPage clean_page(const PageImage& source, const PageText& text, const RenderOptions& options);
void typeset_page(RenderedPage& page, const PageText& text, const RenderOptions& options, const Typesetter& typesetter);

}  // namespace pw::inkpress
