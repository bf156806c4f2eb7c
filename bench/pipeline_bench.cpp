// The page road through `process_page` on a generated chapter, with the fake Gemini server
// answering at once, beside a reference in the same run: the same `lexiscan` and `inkpress`
// command lines and the same Gemini request made directly. Two chapters: 20 pages of three
// realistic kinds, and 100 tiny pages, where the helpers are quick and what the app's own work
// costs per page as the chapter grows stands out (the first ten pages against the last ten). The main program's
// own work (records, reports, events, the data URL, the reply's text) is the page's time less the reference,
// and, free of the helpers' noise, the calling thread's CPU time. A page makes seven atomic
// file replacements (each flushed to disk); one such replacement is timed too, as the part of
// the own work that waits on the disk. Resident memory is taken after page 2 and after the last.
//
// Growth from the first ten pages to the last is shown beside the same growth of two
// references in the same run: the helpers alone, and a bare loop making the page's file
// replacements (the chapter record, at its size after the page, three times, and four small
// files) in a folder of its own, whose thread CPU grows with what the file system does, not the
// app. PIPELINE_BENCH_SCRATCH names the folder the scratch files go under (say /dev/shm against
// a folder on disk); the system's temporary folder by default.
//
// Under callgrind, each page's count is dumped on its own, so the instructions of the app's
// work per page, exact, can be read page by page:
//   valgrind --tool=callgrind --toggle-collect='*page_command*' build/bench/pipeline_bench
//     --benchmark_filter=100/1
#include <sys/resource.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "ai/translation_request.hpp"
#include "app/app_context.hpp"
#include "core/child_process.hpp"
#include "core/files.hpp"
#include "core/heap_policy.hpp"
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

// The calling thread's CPU time in the kernel, and its page faults served without a read.
std::pair<double, double> thread_system_ms_and_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const double system_ms =
      static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) / 1e3;
  return {system_ms, static_cast<double>(usage.ru_minflt)};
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

// The folder the scratch files go under.
fs::path scratch_parent() {
  const char* chosen = std::getenv("PIPELINE_BENCH_SCRATCH");
  return chosen && *chosen ? fs::path(chosen) : fs::temp_directory_path();
}

// "tmpfs" or "disk", by the file system `folder` lies on.
std::string file_system_kind(const fs::path& folder) {
  struct statfs fs_info {};
  constexpr long kTmpfsMagic = 0x01021994;
  if (::statfs(folder.c_str(), &fs_info) != 0) return "unknown";
  return fs_info.f_type == kTmpfsMagic ? "tmpfs" : "disk";
}

// The page's file replacements made directly: the record three times, four small files once.
double reference_writes_cpu_ms(const fs::path& folder, const std::string& record) {
  static const std::string small(4096, 'x');
  const double before = thread_cpu_ms();
  for (int i = 0; i < 3; ++i) (void)pw::write_file_atomic(folder / "chapter.json", record);
  for (const char* name : {"a.json", "b.txt", "c.json", "d.json"}) (void)pw::write_file_atomic(folder / name, small);
  return thread_cpu_ms() - before;
}

// `name`_first10_ms, `name`_last10_ms and `name`_growth_ms (the last less the first).
void put_growth(benchmark::State& state, const std::string& name, const std::vector<double>& values) {
  const auto [first, last] = first_and_last_ten(values);
  state.counters[name + "_first10_ms"] = first;
  state.counters[name + "_last10_ms"] = last;
  state.counters[name + "_growth_ms"] = last - first;
}

// The page command as the window runs it: the page processed, then its reply's text.
[[gnu::noinline]] pw::Result<pw::ProcessPageResult> page_command(const pw::AppContext& context, uint64_t index,
                                                                 std::string& reply) {
  auto result = pw::process_page(context, "bench", index, "French", std::nullopt, std::nullopt);
  if (result) reply = pw::reply_text(*result);
  return result;
}

// Arguments: the number of pages, and 1 for tiny pages (else the three realistic kinds).
void BM_process_page_chapter(benchmark::State& state) {
  pw::keep_freed_heap_memory();  // as the app does at start
  const auto kPages = static_cast<uint64_t>(state.range(0));
  const bool tiny = state.range(1) == 1;
  pw::testing::TempDir scratch{"pipeline-bench", scratch_parent()};
  state.SetLabel(file_system_kind(scratch.path()));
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
  const fs::path reference_dir = scratch.path() / "reference";
  (void)pw::create_dirs(reference_dir);
  const pw::AiConfig config = pw::ai_config(context.settings()).value();

  std::vector<double> page_ms, own_ms, own_cpu_ms, own_system_ms, own_faults, lexiscan_ms, gemini_ms, inkpress_ms,
      helpers_ms, atomic_write_ms, writes_cpu_ms;
  long rss_after_2 = 0, rss_after_last = 0;
  for (auto _ : state) {
    for (uint64_t i = 0; i < kPages; ++i) {
      const auto [system_before, faults_before] = thread_system_ms_and_faults();
      const double cpu_before = thread_cpu_ms();
      const auto start = Clock::now();
      std::string reply;
      auto result = page_command(context, i, reply);
      page_ms.push_back(ms_since(start));
      own_cpu_ms.push_back(thread_cpu_ms() - cpu_before);
      const auto [system_after, faults_after] = thread_system_ms_and_faults();
      own_system_ms.push_back(system_after - system_before);
      own_faults.push_back(faults_after - faults_before);
      CALLGRIND_DUMP_STATS_AT("page");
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
      helpers_ms.push_back(lexiscan_ms.back() + gemini_ms.back() + inkpress_ms.back());
      own_ms.push_back(page_ms.back() - helpers_ms.back());
      step = Clock::now();
      (void)pw::write_file_atomic(scratch.path() / "ref.txt", std::string(4096, 'x'));
      atomic_write_ms.push_back(ms_since(step));
      const std::string record = pw::read_file_bytes(folder / pw::kChapterFile).value_or(std::string());
      writes_cpu_ms.push_back(reference_writes_cpu_ms(reference_dir, record));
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
  put_growth(state, "own", own_ms);
  put_growth(state, "own_cpu", own_cpu_ms);
  put_growth(state, "own_system_cpu", own_system_ms);
  const auto [faults_first, faults_last] = first_and_last_ten(own_faults);
  state.counters["own_faults_first10"] = faults_first;
  state.counters["own_faults_last10"] = faults_last;
  put_growth(state, "ref_helpers", helpers_ms);
  put_growth(state, "ref_writes_cpu", writes_cpu_ms);
  // The app's growth beyond what the same file writes alone grow by.
  state.counters["own_cpu_growth_less_writes_ms"] =
      state.counters["own_cpu_growth_ms"] - state.counters["ref_writes_cpu_growth_ms"];
  state.counters["helpers_ms"] = median(lexiscan_ms) + median(gemini_ms) + median(inkpress_ms);
  state.counters["rss_p2_kib"] = static_cast<double>(rss_after_2);
  state.counters["rss_last_kib"] = static_cast<double>(rss_after_last);
  state.counters["rss_growth_pct"] = 100.0 * static_cast<double>(rss_after_last - rss_after_2) / rss_after_2;
}

BENCHMARK(BM_process_page_chapter)->Args({20, 0})->Args({100, 1})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
