#include "pipeline/page_run.hpp"

#include <fmt/format.h>

#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"
#include "pipeline/task_progress.hpp"

namespace pw {

PageRun::PageRun(const AppContext& context, ChapterPage opened)
    : ChapterPage(std::move(opened)),
      context(context),
      source_image(source_image_of(chapter_dir, page)),
      settings_(context) {}

Result<PageRun> PageRun::open(const AppContext& context, std::string_view chapter_id, uint64_t page_index) {
  return PageRun(context, TRY(open_chapter_page(context, chapter_id, page_index)));
}

Result<AiConfig> PageRun::ai_config() const { return pw::ai_config(context.settings(), *TRY(settings())); }

void PageRun::emit(std::string_view stage, std::string_view stage_label, std::string_view message,
                   bool indeterminate) const {
  emit_task_progress(context, chapter, index, stage, stage_label, message, indeterminate);
}

Status PageRun::save_progress() {
  chapter.current_page = index;
  chapter.updated_at = context.now_text();
  return save_chapter_page(chapter_dir, chapter, index);
}

Result<ProcessPageResult> PageRun::reply(const std::filesystem::path& image, std::string message) && {
  std::string data_url = TRY(image_data_url(image));
  return ProcessPageResult{std::move(chapter), std::move(data_url), index, std::move(message)};
}

Result<ProcessPageResult> PageRun::fail(std::string_view event_message, std::string error) && {
  emit("error", "Error", event_message, false);
  MangaPage& failed = entry();
  failed.status = PageStatus::Failed;
  failed.error = error;
  chapter.status = "processing";
  TRY(save_progress());
  return std::move(*this).reply(source_image, fmt::format("Page {} failed: {}", number, error));
}

}  // namespace pw
