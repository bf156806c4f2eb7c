// Chapter records: read_chapter + save_chapter of a 500-page chapter, the record work of one
// page command (a read and three one-page saves) on chapters of 10 and 100 pages, reading
// 1,000 chapter records, beside the untyped parse of the same text by nlohmann::json, and the
// list command's reply for a library of 1,000 chapters: unchanged since the last list, with one
// chapter saved since, and with every record rewritten since. The text of a page command's
// reply (the chapter and a page image of 1 MiB as a data URL) beside the generic writer's.
#include <unistd.h>

#include <thread>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/library_commands.hpp"
#include "library/quality_report_cache.hpp"
#include "pipeline/page_run.hpp"

namespace pw {
namespace {

ChapterMeta make_chapter(const fs::path& dir, std::size_t pages) {
  ChapterMeta c{"bench",
                "https://example.invalid/chapter",
                "Bench chapter",
                "Bench manga",
                "Thai",
                pages,
                0,
                "processing",
                "2026-01-01T00:00:00+00:00",
                "2026-01-01T00:00:00+00:00",
                {},
                std::nullopt};
  for (std::size_t i = 0; i < pages; ++i) {
    c.pages.push_back(upload_page(i, dir / "a1340c" / (page_stem(i) + ".jpg")));
    c.pages.back().status = PageStatus::Rendered;
  }
  return c;
}

// A chapter folder with every page's source, OCR, rendered image and quality report present.
fs::path prepare_chapter(std::size_t pages) {
  const fs::path dir =
      fs::temp_directory_path() / ("pw-bench-" + std::to_string(::getpid()) + "-" + std::to_string(pages));
  fs::remove_all(dir);
  (void)create_chapter_dirs(dir);
  for (std::size_t i = 0; i < pages; ++i) {
    (void)write_file(dir / "a1340c" / (page_stem(i) + ".jpg"), "x");
    (void)write_file(ocr_in_path(dir, i), "{}");
    (void)write_file(translated_image_path(dir, i), "x");
    (void)write_file(quality_path(dir, i),
                     R"({"needs_review_count":1,"warnings":["w"],"token_usage":{"provider":"gemini","model":"m",)"
                     R"("prompt_tokens":100,"completion_tokens":50,"thinking_tokens":null,"total_tokens":150}})");
  }
  (void)save_chapter(dir, make_chapter(dir, pages));
  return dir;
}

void BM_ReadAndSaveChapter500(benchmark::State& state) {
  const fs::path dir = prepare_chapter(500);
  for (auto _ : state) {
    auto chapter = read_chapter(dir);
    if (!chapter || !save_chapter(dir, *chapter)) state.SkipWithError("read or save failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadAndSaveChapter500)->Unit(benchmark::kMillisecond);

// What a page command does with the record, for the last page: it should not grow with the
// chapter.
void BM_PageCommandRecordWork(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const fs::path dir = prepare_chapter(pages);
  // The other pages were done earlier: their reports have settled.
  std::this_thread::sleep_for(kSettledFor);
  for (auto _ : state) {
    auto chapter = read_chapter(dir);
    if (!chapter) state.SkipWithError("read failed");
    for (int save = 0; save < 3 && chapter; ++save) {
      chapter->updated_at = "2026-01-01T00:00:0" + std::to_string(save) + "+00:00";
      if (!save_chapter_page(dir, *chapter, pages - 1)) state.SkipWithError("save failed");
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PageCommandRecordWork)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The reply of a page command on the last page of a chapter of range(0) pages, written by
// reply_text (range(1) 1) or, as the reference, by the generic writer (0).
void BM_PageReplyText(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const bool kept = state.range(1) == 1;
  const fs::path dir = prepare_chapter(pages);
  auto chapter = read_chapter(dir);
  if (!chapter || !save_chapter_page(dir, *chapter, pages - 1)) state.SkipWithError("read or save failed");
  ProcessPageResult result{read_chapter(dir).value_or(ChapterMeta{}),
                           "data:image/png;base64," + std::string(std::size_t{1} << 20, 'A'), pages - 1,
                           "Rendered page"};
  for (auto _ : state) benchmark::DoNotOptimize(kept ? reply_text(result) : json::to_compact(result));
  state.SetLabel(kept ? "reply_text" : "generic writer");
  fs::remove_all(dir);
}
BENCHMARK(BM_PageReplyText)->ArgsProduct({{10, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

std::string chapter_text() {
  const fs::path dir = fs::temp_directory_path() / "pw-bench-text";
  ChapterMeta c = make_chapter(dir, 20);
  for (std::size_t i = 0; i < c.pages.size(); ++i) c.pages[i].token_usage = AiTokenUsage{"gemini", "m", 1, 2, 3, 6};
  return json::to_pretty(c);
}

// 1,000 records of 20 pages each, parsed into ChapterMeta.
void BM_ReadRecords1000(benchmark::State& state) {
  const std::string text = chapter_text();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(json::read<ChapterMeta>(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1000 * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadRecords1000)->Unit(benchmark::kMillisecond);

// Reference: the same 1,000 texts parsed into an untyped nlohmann tree.
void BM_ReferenceNlohmannParse1000(benchmark::State& state) {
  const std::string text = chapter_text();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1000 * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReferenceNlohmannParse1000)->Unit(benchmark::kMillisecond);

// A library of 1,000 chapters of ten pages each, settled; the context lists it.
struct BenchLibrary {
  LibraryContext context;
  fs::path chapters;

  explicit BenchLibrary(std::size_t count) {
    const fs::path root = fs::temp_directory_path() / ("pw-bench-library-" + std::to_string(::getpid()));
    fs::remove_all(root);
    context.dirs.app_data_dir = root;
    chapters = root / "data" / "chapters";
    for (std::size_t i = 0; i < count; ++i) (void)save_chapter(chapters / id(i), chapter(i, "2026-01-01T00:00:00Z"));
    std::this_thread::sleep_for(kSettledFor);
  }
  ~BenchLibrary() { fs::remove_all(context.dirs.app_data_dir); }

  static std::string id(std::size_t i) { return "bench_" + std::to_string(1000 + i); }
  ChapterMeta chapter(std::size_t i, std::string updated_at) const {
    ChapterMeta c = make_chapter(chapters / id(i), 10);
    c.chapter_id = id(i);
    c.title = "Chapter " + std::to_string(i);
    c.updated_at = std::move(updated_at);
    return c;
  }
};

void list_reply(benchmark::State& state, const LibraryContext& context) {
  auto reply = list_chapters_json(context);
  if (!reply) return state.SkipWithError("list failed");
  benchmark::DoNotOptimize(reply);
}

void BM_ListChapters1000Unchanged(benchmark::State& state) {
  BenchLibrary library(1000);
  list_reply(state, library.context);
  for (auto _ : state) list_reply(state, library.context);
}
BENCHMARK(BM_ListChapters1000Unchanged)->Unit(benchmark::kMillisecond);

void BM_ListChapters1000OneSaved(benchmark::State& state) {
  BenchLibrary library(1000);
  list_reply(state, library.context);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)save_chapter(library.chapters / BenchLibrary::id(0),
                       library.chapter(0, "2026-02-01T00:00:" + std::to_string(10 + n++ % 50) + "Z"));
    state.ResumeTiming();
    list_reply(state, library.context);
  }
}
BENCHMARK(BM_ListChapters1000OneSaved)->Unit(benchmark::kMillisecond);

void BM_ListChapters1000AllSaved(benchmark::State& state) {
  BenchLibrary library(1000);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string updated_at = "2026-02-01T00:00:" + std::to_string(10 + n++ % 50) + "Z";
    for (std::size_t i = 0; i < 1000; ++i)
      (void)save_chapter(library.chapters / BenchLibrary::id(i), library.chapter(i, updated_at));
    state.ResumeTiming();
    list_reply(state, library.context);
  }
}
BENCHMARK(BM_ListChapters1000AllSaved)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pw
