#include "pipeline/page_run.hpp"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "library/chapter_record_text.hpp"
#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"
#include "pipeline/task_progress.hpp"

namespace pw {
namespace {

// A key with an empty value, as the compact text of a reply without pages or image has them.
// Either is met only as a key, since a quote inside a text is always escaped.
constexpr std::string_view kNoPages = "\"pages\":[]";
constexpr std::string_view kNoImage = "\"image_data_url\":\"\"";

// A text JSON writes as it stands: printable ASCII without a quote or a backslash, as a data
// URL in base64 is.
bool escapes(unsigned char c) { return (c < 0x20) | (c >= 0x7f) | (c == '"') | (c == '\\'); }

bool plain_json_text(std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a data URL runs to megabytes. The compare is signed, so bytes from
  // 0x80 up are below the space too.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7f);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i escaped = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, del)),
                                         _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (_mm_movemask_epi8(escaped) != 0) return false;
  }
#endif
  return std::ranges::none_of(text.substr(at), [](char c) { return escapes(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string reply_text(const ProcessPageResult& result) {
  const ProcessPageResult head{chapter_fields(result.chapter), std::string(), result.page_index, result.message};
  const std::string text = json::to_compact(head);
  const std::size_t pages_at = text.find(kNoPages);
  const std::size_t image_at = text.find(kNoImage, pages_at);
  if (pages_at == std::string::npos || image_at == std::string::npos) return json::to_compact(result);
  const std::size_t pages_end = pages_at + kNoPages.size();
  const std::size_t image_end = image_at + kNoImage.size();
  std::string out;
  out.reserve(text.size() + result.image_data_url.size() + 2);
  out.append(text, 0, pages_end - 2);  // through `"pages":`
  append_compact_pages(out, result.chapter.chapter_id, result.chapter.pages);
  out.append(text, pages_end, image_end - 2 - pages_end);  // through `"image_data_url":`
  if (plain_json_text(result.image_data_url)) {
    out.append(1, '"').append(result.image_data_url).append(1, '"');
  } else {
    out += json::to_compact(result.image_data_url);
  }
  out.append(text, image_end);
  return out;
}

PageRun::PageRun(const AppContext& context, ChapterPage opened, std::filesystem::path source_image)
    : ChapterPage(std::move(opened)), context(context), source_image(std::move(source_image)), settings_(context) {}

Result<PageRun> PageRun::open(const AppContext& context, std::string_view chapter_id, uint64_t page_index) {
  ChapterPage opened = TRY(open_chapter_page(context, chapter_id, page_index));
  std::filesystem::path source_image = TRY(source_image_of(opened.chapter_dir, opened.page));
  return PageRun(context, std::move(opened), std::move(source_image));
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
