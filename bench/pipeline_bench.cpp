// The page road through `process_page` on a generated chapter, with the fake Gemini server
// answering at once, beside a reference in the same run: the same `lexiscan` and `inkpress`
// command lines and the same Gemini request made directly. Two chapters: 20 pages of three
// realistic kinds, and 100 tiny pages, where the helpers are quick and what the app's own work
// costs per page as the chapter grows stands out (the first ten pages against the last ten). The main program's
// own work (records, reports, events, the data URL) is the page's time less the reference,
// and, free of the helpers' noise, the calling thread's CPU time. A page makes seven atomic
// file replacements (each flushed to disk); one such replacement is timed too, as the part of
// the own work that waits on the disk. Resident memory is taken after page 2 and after the last.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>

#include <benchmark/benchmark.h>

#include "ai/translation_request.hpp"
#include "app/app_context.hpp"
#include "core/child_process.hpp"
#include "core/files.hpp"
#include "fakes/fake_gemini_server.hpp"
#include "fixtures/test_pages.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "pipeline/helper_runner.hpp"
#include "pipeline/page_processing.hpp"
#include "records/inkpress_command_line.hpp"
#include "records/lexiscan_command_line.hpp"
#include "records/ocr_records.hpp"
#include "settings/ai_config.hpp"
#include "settings/app_settings.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using pw::test_pages::PageKind;
using Clock = std::chrono::steady_clock;

const fs::path kHelperDir = PANELWRIGHT_HELPER_DIR;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

bool run_ok(const fs::path& program, const std::vector<std::string>& args) {
  auto out = pw::run_process(program, args);
  return out && out->succeeded();
}

// The median of values[from, to).
double median_of(const std::vector<double>& values, std::size_t from, std::size_t to) {
  return median(std::vector<double>(values.begin() + static_cast<std::ptrdiff_t>(std::min(from, values.size())),
                                    values.begin() + static_cast<std::ptrdiff_t>(std::min(to, values.size()))));
}

// The median of the first ten and of the last ten values.
std::pair<double, double> first_and_last_ten(const std::vector<double>& values) {
  const std::size_t last = values.size() - std::min<std::size_t>(10, values.size());
  return {median_of(values, 0, 10), median_of(values, last, values.size())};
}

// Arguments: the number of pages, and 1 for tiny pages (else the three realistic kinds).
void BM_process_page_chapter(benchmark::State& state) {
  const auto kPages = static_cast<uint64_t>(state.range(0));
  const bool tiny = state.range(1) == 1;
  pw::testing::TempDir scratch{"pipeline-bench"};
  pw::fakes::FakeGeminiServer gemini;
  pw::AppContext context;
  context.dirs.app_data_dir = scratch.path() / "app";
  context.helper_dir = kHelperDir;
  context.dirs.resource_dir = scratch.path() / "resources";
  context.credentials = std::make_shared<pw::MemoryCredentialStore>(std::string("bench-api-key-0123456789"));
  pw::AppSettings settings;
  settings.api_base_url = gemini.base_url();
  (void)pw::create_dirs(context.dirs.app_data_dir);
  (void)pw::write_settings_file(pw::settings_path(context.dirs).value(), settings);

  const fs::path folder = context.dirs.app_data_dir / "data" / "chapters" / "bench";
  (void)pw::create_chapter_dirs(folder);
  pw::ChapterMeta chapter{.chapter_id = "bench", .title = "Bench", .page_count = kPages, .status = "downloaded"};
  const PageKind kinds[] = {PageKind::English, PageKind::DarkPanel, PageKind::TileCut};
  for (uint64_t i = 0; i < kPages; ++i) {
    const fs::path image = pw::page_file(pw::source_image_dir(folder), i, ".png");
    if (!pw::test_pages::make_test_page(tiny ? PageKind::Tiny : kinds[i % std::size(kinds)], image)) {
      state.SkipWithError("could not draw a page");
      return;
    }
    chapter.pages.push_back(pw::upload_page(i, image));
  }
  (void)pw::save_chapter(folder, chapter);
  const pw::AiConfig config = pw::ai_config(context.settings()).value();

  std::vector<double> page_ms, own_ms, own_cpu_ms, lexiscan_ms, gemini_ms, inkpress_ms, atomic_write_ms;
  long rss_after_2 = 0, rss_after_last = 0;
  for (auto _ : state) {
    for (uint64_t i = 0; i < kPages; ++i) {
      const double cpu_before = thread_cpu_ms();
      const auto start = Clock::now();
      auto result = pw::process_page(context, "bench", i, "French", std::nullopt, std::nullopt);
      page_ms.push_back(ms_since(start));
      own_cpu_ms.push_back(thread_cpu_ms() - cpu_before);
      if (!result || result->chapter.pages[i].status != pw::PageStatus::Rendered) {
        state.SkipWithError(("page failed: " + (result ? result->message : result.error())).c_str());
        return;
      }
      if (i == 1) rss_after_2 = resident_kib();
      if (i == kPages - 1) rss_after_last = resident_kib();

      // The reference: the same three outside steps, made directly.
      const fs::path source = pw::page_file(pw::source_image_dir(folder), i, ".png");
      const fs::path ocr = scratch.path() / "ref.json";
      auto step = Clock::now();
      run_ok(kHelperDir / "lexiscan", pw::lexiscan_arguments(source, ocr, pw::kWholePageOcrMode,
                                                             pw::ocr_language_profile_arg(settings.source_language)));
      lexiscan_ms.push_back(ms_since(step));
      const pw::OcrPayload blocks = pw::read_ocr_payload(ocr).value_or(pw::OcrPayload{});
      step = Clock::now();
      if (!blocks.blocks.empty()) (void)pw::request_translation_payload(config, "French", blocks.blocks);
      gemini_ms.push_back(ms_since(step));
      step = Clock::now();
      const pw::RenderPaths paths{.source_image = source,
                                  .ocr_json = ocr,
                                  .translation_json = pw::translation_full_write_path(folder, i),
                                  .output_image = scratch.path() / "ref.png",
                                  .overlay_image = scratch.path() / "ref.bbox.png"};
      run_ok(kHelperDir / "inkpress", pw::inkpress_arguments(settings.render, paths));
      inkpress_ms.push_back(ms_since(step));
      own_ms.push_back(page_ms.back() - lexiscan_ms.back() - gemini_ms.back() - inkpress_ms.back());
      step = Clock::now();
      (void)pw::write_file_atomic(scratch.path() / "ref.txt", std::string(4096, 'x'));
      atomic_write_ms.push_back(ms_since(step));
    }
  }
  const double page = median(page_ms);
  state.counters["page_ms"] = page;
  state.counters["lexiscan_ms"] = median(lexiscan_ms);
  state.counters["gemini_ms"] = median(gemini_ms);
  state.counters["inkpress_ms"] = median(inkpress_ms);
  state.counters["own_ms"] = median(own_ms);
  state.counters["own_cpu_ms"] = median(own_cpu_ms);
  state.counters["atomic_write_ms"] = median(atomic_write_ms);
  state.counters["own_pct"] = 100 * median(own_ms) / page;
  state.counters["own_cpu_pct"] = 100 * median(own_cpu_ms) / page;
  std::tie(state.counters["own_first10_ms"], state.counters["own_last10_ms"]) = first_and_last_ten(own_ms);
  std::tie(state.counters["own_cpu_first10_ms"], state.counters["own_cpu_last10_ms"]) = first_and_last_ten(own_cpu_ms);
  state.counters["helpers_ms"] = median(lexiscan_ms) + median(gemini_ms) + median(inkpress_ms);
  state.counters["rss_p2_kib"] = static_cast<double>(rss_after_2);
  state.counters["rss_last_kib"] = static_cast<double>(rss_after_last);
  state.counters["rss_growth_pct"] = 100.0 * static_cast<double>(rss_after_last - rss_after_2) / rss_after_2;
}

BENCHMARK(BM_process_page_chapter)->Args({20, 0})->Args({100, 1})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
