// `repair_page`: a second, finer recognition of one page in the tiled mode, whose new blocks
// are added to the page's OCR JSON with fresh ids. Then the page is translated and rendered
// again (new blocks), rendered again from its translation (only the page size was missing),
// or left as it was (nothing new).
//
// A blocking operation for worker threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.hpp"
#include "core/result.hpp"
#include "pipeline/page_processing.hpp"

namespace pw {

// "manga_repair_page_{NNN}_{pid}_{n}.json" in the private temporary folder.
std::string repair_tile_file_name(uint64_t page_index);

Result<ProcessPageResult> repair_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index,
                                      std::string_view target_language, std::optional<double> temperature,
                                      std::optional<std::string> thinking_level);

}  // namespace pw
