// The page mends beside references in the same run:
// - `repair_page` on a generated page against a whole-page `process_page` of the same page
//   (the fake Gemini server answers at once): the tiled pass reads six enlarged tiles, so it is
//   expected to cost several times the whole-page run. `ratio` is repair / process.
// - the vision request's body against the crop PNG it carries: Base64 adds a third, the prompt
//   and the JSON around it a little more.
#include <algorithm>
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "../tests/fakes/fake_gemini_server.hpp"
#include "../tests/fixtures/test_pages.hpp"
#include "../tests/support/temp_dir.hpp"
#include "ai/gemini_client.hpp"
#include "app/app_context.hpp"
#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "pipeline/page_processing.hpp"
#include "pipeline/page_repair.hpp"
#include "pipeline/vision_fix.hpp"
#include "pipeline/vision_fix_prompt.hpp"
#include "settings/app_settings.hpp"
#include "settings/memory_credential_store.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pw::test_pages::PageKind;

const fs::path kHelperDir = PANELWRIGHT_HELPER_DIR;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its vector by value, so sorting leaves the caller's samples in the order they were
// measured. An even count gives the upper of the two middle values: four samples pick index 2,
// three pick index 1. No samples give 0.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

// A data folder with one chapter "bench" of one generated page, and settings that name the
// fake Gemini server.
struct BenchWorld {
  // Members are destroyed in reverse order, so the context goes before the server it is pointed
  // at, and the scratch folder goes last, after everything that uses paths inside it.
  pw::testing::TempDir scratch{"page-mends-bench"};
  pw::fakes::FakeGeminiServer gemini;
  pw::AppContext context;
  fs::path folder;
  pw::test_pages::TestPage page;

  explicit BenchWorld(PageKind kind) {
    context.dirs.app_data_dir = scratch.path() / "app";
    context.helper_dir = kHelperDir;
    context.dirs.resource_dir = scratch.path() / "resources";
    context.environment["XDG_RUNTIME_DIR"] = (scratch.path() / "run").string();
    context.credentials = std::make_shared<pw::MemoryCredentialStore>(std::string("bench-api-key-0123456789"));
    pw::AppSettings settings;
    // The server member is already constructed when this body runs, so its address can go into the
    // settings file, which has to be on disk before a benchmark calls the pipeline.
    settings.api_base_url = gemini.base_url();
    (void)pw::create_dirs(context.dirs.app_data_dir);
    (void)pw::write_settings_file(pw::settings_path(context.dirs).value(), settings);

    // The last folder name, the record's chapter_id and the id the benchmark passes to the
    // pipeline are all "bench" and have to change together.
    folder = context.dirs.app_data_dir / "data" / "chapters" / "bench";
    (void)pw::create_chapter_dirs(folder);
    // Index 0 here matches the page index in the record and in both benchmarks' calls. The image
    // is drawn before the record that names it is built.
    const fs::path image = pw::page_file(pw::source_image_dir(folder), 0, ".png");
    page = pw::test_pages::make_test_page(kind, image).value_or(pw::test_pages::TestPage{});
    pw::ChapterMeta chapter{.chapter_id = "bench", .title = "Bench", .page_count = 1, .status = "downloaded"};
    chapter.pages.push_back(pw::upload_page(0, image));
    (void)pw::save_chapter(folder, chapter);
  }
};

// The world is built once outside the loop, so drawing the page is not measured, and the second
// and third rounds work on a chapter that has already been through both calls.
void BM_repair_against_process_page(benchmark::State& state) {
  BenchWorld world(PageKind::English);
  std::vector<double> process_ms, repair_ms;
  for (auto _ : state) {
    auto start = Clock::now();
    auto processed = pw::process_page(world.context, "bench", 0, "French", std::nullopt, std::nullopt);
    process_ms.push_back(ms_since(start));
    start = Clock::now();
    auto repaired = pw::repair_page(world.context, "bench", 0, "French", std::nullopt, std::nullopt);
    repair_ms.push_back(ms_since(start));
    if (!processed || !repaired) {
      // If both calls fail, the error of process_page is the one reported, since repair ran after
      // it.
      state.SkipWithError((processed ? repaired.error() : processed.error()).c_str());
      return;
    }
  }
  state.counters["process_ms"] = median(process_ms);
  state.counters["repair_ms"] = median(repair_ms);
  // A ratio of medians, not a median of ratios: 200 ms and 900 ms give 4.5, and one slow round out
  // of three moves neither median far.
  state.counters["ratio"] = median(repair_ms) / median(process_ms);
}

void BM_vision_body_against_crop(benchmark::State& state) {
  BenchWorld world(PageKind::English);
  const pw::BBox& line = world.page.lines.at(0).box;
  // Twice the line's height, from the same top: a line at y 100 with h 20 selects 100 to 140.
  const pw::SelectionBbox selection{line.x, line.y, line.w, line.h * 2};
  const fs::path crop = world.scratch.path() / "crop.png";
  const fs::path source = pw::page_file(pw::source_image_dir(world.folder), 0, ".png");
  // Cropping and reading the PNG happen once, before the loop, so the timing covers only building
  // the prompt, encoding and serialising.
  if (!pw::run_crop_region(world.context, source, crop, selection)) {
    state.SkipWithError("the crop helper failed");
    return;
  }
  const std::string png = pw::read_file_bytes(crop).value_or("");
  pw::AiConfig config;
  config.model = "gemini-bench";
  config.system_prompt = std::string(pw::DEFAULT_BASE_SYSTEM_PROMPT);
  const std::vector<pw::OcrBlock> selected = {{.id = "b001", .text = world.page.lines[0].text}};
  std::size_t body_bytes = 0;
  for (auto _ : state) {
    const pw::TranslationPrompt prompt =
        pw::vision_fix_prompt_parts(config, "French", selected, {{"b001", "une traduction"}});
    // Base64 writes four characters for every three bytes, so a 30,000-byte crop becomes 40,000
    // characters and body_per_png starts near 1.33. The prompt's share of the ratio grows as the
    // crop shrinks.
    const std::string body = pw::json::dump_compact(
        pw::gemini_native_vision_body(config, prompt.system, prompt.user, "image/png", pw::base64_encode(png), true));
    body_bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
  state.counters["body_bytes"] = static_cast<double>(body_bytes);
  state.counters["body_per_png"] = static_cast<double>(body_bytes) / static_cast<double>(png.size());
}

// Fixed at three rounds because each one runs the whole pipeline twice; the body benchmark leaves
// its count to the library.
BENCHMARK(BM_repair_against_process_page)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_vision_body_against_crop)->Unit(benchmark::kMicrosecond);

}  // namespace
