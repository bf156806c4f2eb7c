// lexiscan against the plain `tesseract` command, side by side on the same generated pages with
// the same models: time per page (wall, and the child's CPU time as `cpu_s`), and the character
// error rate `cer` against the text the page generator drew (whole-image reads only: tiled
// reads repeat the lines of overlapping tiles by design).
//
// On the manga pages (manga_set.hpp), per kind of art and set of seeds (tuning, held back),
// both programs read every page once: `cer` and `recall` (share of lines read with under half
// of their characters wrong) of each, also by kind of lettering (bubble: vertical Japanese in
// bubbles; caption: English in white boxes; dark: white on black boxes; halo: haloed on tone or
// hatching), seconds per page and lexiscan's time over tesseract's (`time_x`), the command
// run with one OpenMP thread as lexiscan is. The `all`
// rows sum the three kinds of art. The same rows for the pages people bring: web-sized manga
// (`web`), Chinese and Korean (`zh_cn`, `zh_tw`, `ko`), scan-like pages (`scan`) and tight
// crops of one bubble (`crop`), with beside them the same crops laid on a page, on white
// (`crop_on_white`) and in a bubble on art (`crop_in_bubble`). LEXISCAN_PROGRAM=<path> scores
// another lexiscan build; BENCHMARK_FILTER picks rows (`--benchmark_filter=held_back`).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include <benchmark/benchmark.h>

#include "core/child_process.hpp"
#include "core/files.hpp"
#include "fixtures/page_truth.hpp"
#include "fixtures/test_pages.hpp"
#include "manga_set.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using pw::test_pages::PageKind;

const fs::path kLexiscan = pw::bench::program("lexiscan", "LEXISCAN_PROGRAM");
using pw::bench::kPageGenerator;
using pw::bench::scratch;
using pw::bench::stop;
const fs::path kTesseract = "/usr/bin/tesseract";

// The models lexiscan loads for the page's language profile: its models, then the vertical ones.
const char* models_of(PageKind kind) {
  switch (kind) {
    case PageKind::VerticalJapanese: return "jpn+eng+jpn_vert";
    case PageKind::Thai: return "tha+eng";
    case PageKind::MangaLight:
    case PageKind::MangaMedium:
    case PageKind::MangaHeavy:
    case PageKind::MangaWeb:
    case PageKind::MangaScan:
    case PageKind::ScanCrop: return "jpn+eng+jpn_vert";
    case PageKind::ChineseSimplified: return "chi_sim+eng+chi_sim_vert";
    case PageKind::ChineseTraditional: return "chi_tra+eng+chi_tra_vert";
    case PageKind::Korean: return "kor+eng+kor_vert";
    default: return "eng";
  }
}

struct Page {
  fs::path image;
  pw::test_pages::TestPage truth;
};

// Pages drawn on first use, in a folder removed at exit.
const Page& page_of(PageKind kind) {
  static std::map<PageKind, Page> pages;
  const fs::path& folder = scratch();
  if (auto found = pages.find(kind); found != pages.end()) return found->second;
  const std::string name(pw::test_pages::kind_name(kind));
  const fs::path image = folder / (name + ".png");
  const fs::path truth = folder / (name + ".truth.json");
  auto made = pw::run_process(kPageGenerator, {name, image.string(), truth.string()});
  if (!made || !made->succeeded()) stop("could not run " + kPageGenerator.string());
  auto read = pw::test_pages::read_truth(pw::read_text_file(truth).value_or(""));
  if (!read) stop("bad truth file " + truth.string() + ": " + read.error());
  return pages[kind] = Page{image, std::move(*read)};
}

double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void run_or_fail(benchmark::State& state, const fs::path& program, const std::vector<std::string>& args) {
  auto out = pw::run_process(program, args);
  if (!out || !out->succeeded()) state.SkipWithError((program.filename().string() + " failed").c_str());
}

// Lines of tesseract's TSV output: level 4 rows give a line's box, level 5 rows its words.
std::vector<pw::test_pages::ScoredLine> tesseract_lines(const fs::path& tsv) {
  std::map<std::string, pw::test_pages::ScoredLine> lines;
  std::vector<std::string> order;
  std::istringstream input(pw::read_text_file(tsv).value_or(""));
  std::string row;
  std::getline(input, row);
  while (std::getline(input, row)) {
    std::vector<std::string> cells;
    std::istringstream fields(row);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 11) continue;
    const std::string key = cells[2] + "/" + cells[3] + "/" + cells[4];
    if (cells[0] == "4") {
      lines[key] = {"", pw::BBox{std::stod(cells[6]), std::stod(cells[7]), std::stod(cells[8]), std::stod(cells[9])}};
      order.push_back(key);
    } else if (cells[0] == "5" && cells.size() > 11) {
      lines[key].text += cells[11] + " ";
    }
  }
  std::vector<pw::test_pages::ScoredLine> out;
  for (const std::string& key : order) out.push_back(lines[key]);
  return out;
}

void BM_lexiscan(benchmark::State& state, PageKind kind, const char* mode) {
  const Page& page = page_of(kind);
  const fs::path output = page.image.parent_path() / (page.image.stem().string() + "." + mode + ".json");
  const double cpu_before = children_cpu_seconds();
  for (auto _ : state)
    run_or_fail(state, kLexiscan, {page.image.string(), output.string(), mode, page.truth.language_profile});
  state.counters["cpu_s"] = (children_cpu_seconds() - cpu_before) / static_cast<double>(state.iterations());
  if (std::string_view(mode) == "default") {
    const auto read = pw::test_pages::recognised_lines(pw::read_text_file(output).value_or(""));
    state.counters["cer"] = pw::test_pages::character_error_rate(page.truth, read);
  }
}

void BM_tesseract_command(benchmark::State& state, PageKind kind) {
  const Page& page = page_of(kind);
  const fs::path base = page.image.parent_path() / (page.image.stem().string() + ".tesseract");
  const double cpu_before = children_cpu_seconds();
  for (auto _ : state)
    run_or_fail(state, kTesseract, {page.image.string(), base.string(), "-l", models_of(kind), "tsv"});
  state.counters["cpu_s"] = (children_cpu_seconds() - cpu_before) / static_cast<double>(state.iterations());
  state.counters["cer"] = pw::test_pages::character_error_rate(page.truth, tesseract_lines(base.string() + ".tsv"));
}

using pw::bench::MangaSet;
using pw::test_pages::CropGround;
using pw::test_pages::TextScore;

constexpr const char* kRoles[] = {"bubble", "caption", "dark_box", "halo"};
constexpr const char* kRoleCounters[] = {"bubble", "caption", "dark", "halo"};

// What one program did on a set of pages: the scores overall and by role, and its seconds.
struct SetResult {
  TextScore all;
  TextScore by_role[4];
  double seconds = 0;
  int pages = 0;
  void add(const SetResult& o) {
    all.add(o.all);
    for (int r = 0; r < 4; ++r) by_role[r].add(o.by_role[r]);
    seconds += o.seconds, pages += o.pages;
  }
};

double timed(benchmark::State& state, const fs::path& program, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  run_or_fail(state, program, args);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SetResult score_page(const pw::test_pages::TestPage& truth, const std::vector<pw::test_pages::ScoredLine>& read,
                     double seconds) {
  SetResult result{pw::test_pages::score_text(truth, read), {}, seconds, 1};
  for (int r = 0; r < 4; ++r) result.by_role[r] = pw::test_pages::score_text(truth, read, kRoles[r]);
  return result;
}

// The page of the seed, or the same page laid on the ground (see lay_on_page).
const pw::bench::MangaPage& page_on(PageKind kind, int seed, std::optional<CropGround> ground) {
  const pw::bench::MangaPage& drawn = pw::bench::manga_page(kind, seed);
  if (!ground) return drawn;
  static std::map<std::tuple<PageKind, int, CropGround>, pw::bench::MangaPage> pages;
  if (auto found = pages.find({kind, seed, *ground}); found != pages.end()) return found->second;
  const fs::path image = drawn.image.string() + (*ground == CropGround::White ? ".on_white.png" : ".in_bubble.png");
  auto laid = pw::test_pages::lay_on_page(drawn.image, drawn.truth, image, *ground);
  if (!laid) stop("could not lay " + drawn.image.string() + " on a page: " + laid.error());
  return pages[{kind, seed, *ground}] = pw::bench::MangaPage{image, {}, {}, std::move(*laid)};
}

// Both programs on every page of the set; results kept for the `all` rows.
std::pair<SetResult, SetResult> read_set(benchmark::State& state, PageKind kind, MangaSet set,
                                         std::optional<CropGround> ground = std::nullopt) {
  static std::map<std::tuple<PageKind, MangaSet, std::optional<CropGround>>, std::pair<SetResult, SetResult>> done;
  if (auto found = done.find({kind, set, ground}); found != done.end()) return found->second;
  SetResult lexiscan, tesseract;
  for (int seed : pw::bench::seeds_of(set)) {
    const auto& page = page_on(kind, seed, ground);
    const fs::path json = page.image.string() + ".lexiscan.json";
    const fs::path base = page.image.string() + ".tesseract";
    // One OpenMP thread, as lexiscan runs: idle helper threads spin and, on a busy machine,
    // make the command many times slower.
    const double tesseract_s = timed(
        state, "/usr/bin/env",
        {"OMP_THREAD_LIMIT=1", kTesseract.string(), page.image.string(), base.string(), "-l", models_of(kind), "tsv"});
    const double lexiscan_s =
        timed(state, kLexiscan, {page.image.string(), json.string(), "default", page.truth.language_profile});
    tesseract.add(score_page(page.truth, tesseract_lines(base.string() + ".tsv"), tesseract_s));
    lexiscan.add(
        score_page(page.truth, pw::test_pages::recognised_lines(pw::read_text_file(json).value_or("")), lexiscan_s));
  }
  return done[{kind, set, ground}] = {lexiscan, tesseract};
}

void report(benchmark::State& state, const SetResult& lexiscan, const SetResult& tesseract) {
  state.counters["lex_cer"] = lexiscan.all.error_rate();
  state.counters["tess_cer"] = tesseract.all.error_rate();
  state.counters["lex_recall"] = lexiscan.all.recall();
  state.counters["tess_recall"] = tesseract.all.recall();
  for (int r = 0; r < 4; ++r) {
    state.counters[std::string("lex_cer_") + kRoleCounters[r]] = lexiscan.by_role[r].error_rate();
    state.counters[std::string("tess_cer_") + kRoleCounters[r]] = tesseract.by_role[r].error_rate();
  }
  state.counters["lex_s"] = lexiscan.seconds / std::max(1, lexiscan.pages);
  state.counters["tess_s"] = tesseract.seconds / std::max(1, tesseract.pages);
  state.counters["time_x"] = lexiscan.seconds / std::max(1e-9, tesseract.seconds);
}

void BM_manga(benchmark::State& state, PageKind kind, MangaSet set, std::optional<CropGround> ground = std::nullopt) {
  for (auto _ : state) {
    const auto [lexiscan, tesseract] = read_set(state, kind, set, ground);
    report(state, lexiscan, tesseract);
  }
}

void BM_manga_all(benchmark::State& state, MangaSet set) {
  for (auto _ : state) {
    SetResult lexiscan, tesseract;
    for (PageKind kind : {PageKind::MangaLight, PageKind::MangaMedium, PageKind::MangaHeavy}) {
      const auto [l, t] = read_set(state, kind, set);
      lexiscan.add(l), tesseract.add(t);
    }
    report(state, lexiscan, tesseract);
  }
}

#define MANGA_BENCHMARKS(set_name, set)                                                                                \
  BENCHMARK_CAPTURE(BM_manga, light_##set_name, PageKind::MangaLight, set)->Unit(benchmark::kSecond)->Iterations(1);   \
  BENCHMARK_CAPTURE(BM_manga, medium_##set_name, PageKind::MangaMedium, set)->Unit(benchmark::kSecond)->Iterations(1); \
  BENCHMARK_CAPTURE(BM_manga, heavy_##set_name, PageKind::MangaHeavy, set)->Unit(benchmark::kSecond)->Iterations(1);   \
  BENCHMARK_CAPTURE(BM_manga_all, all_##set_name, set)->Unit(benchmark::kSecond)->Iterations(1)

MANGA_BENCHMARKS(tuning, MangaSet::Tuning);
MANGA_BENCHMARKS(held_back, MangaSet::HeldBack);

// The pages people bring: web-sized, Chinese and Korean, scan-like, tight crops of a bubble.
#define BROUGHT_BENCHMARKS(set_name, set)                                                                          \
  BENCHMARK_CAPTURE(BM_manga, web_##set_name, PageKind::MangaWeb, set)->Unit(benchmark::kSecond)->Iterations(1);   \
  BENCHMARK_CAPTURE(BM_manga, zh_cn_##set_name, PageKind::ChineseSimplified, set)                                  \
      ->Unit(benchmark::kSecond)                                                                                   \
      ->Iterations(1);                                                                                             \
  BENCHMARK_CAPTURE(BM_manga, zh_tw_##set_name, PageKind::ChineseTraditional, set)                                 \
      ->Unit(benchmark::kSecond)                                                                                   \
      ->Iterations(1);                                                                                             \
  BENCHMARK_CAPTURE(BM_manga, ko_##set_name, PageKind::Korean, set)->Unit(benchmark::kSecond)->Iterations(1);      \
  BENCHMARK_CAPTURE(BM_manga, scan_##set_name, PageKind::MangaScan, set)->Unit(benchmark::kSecond)->Iterations(1); \
  BENCHMARK_CAPTURE(BM_manga, crop_##set_name, PageKind::ScanCrop, set)->Unit(benchmark::kSecond)->Iterations(1);  \
  BENCHMARK_CAPTURE(BM_manga, crop_on_white_##set_name, PageKind::ScanCrop, set, CropGround::White)                \
      ->Unit(benchmark::kSecond)                                                                                   \
      ->Iterations(1);                                                                                             \
  BENCHMARK_CAPTURE(BM_manga, crop_in_bubble_##set_name, PageKind::ScanCrop, set, CropGround::Art)                 \
      ->Unit(benchmark::kSecond)                                                                                   \
      ->Iterations(1)

BROUGHT_BENCHMARKS(tuning, MangaSet::Tuning);
BROUGHT_BENCHMARKS(held_back, MangaSet::HeldBack);

#define PAGE_BENCHMARKS(name, kind)                                                                            \
  BENCHMARK_CAPTURE(BM_tesseract_command, name, kind)->Unit(benchmark::kMillisecond)->Iterations(5);           \
  BENCHMARK_CAPTURE(BM_lexiscan, name##_whole, kind, "default")->Unit(benchmark::kMillisecond)->Iterations(5); \
  BENCHMARK_CAPTURE(BM_lexiscan, name##_tiled, kind, "tile_2x3_up5")->Unit(benchmark::kMillisecond)->Iterations(2)

PAGE_BENCHMARKS(english, PageKind::English);
PAGE_BENCHMARKS(japanese_vertical, PageKind::VerticalJapanese);
PAGE_BENCHMARKS(thai, PageKind::Thai);
PAGE_BENCHMARKS(dark_panel, PageKind::DarkPanel);

}  // namespace
