// lexiscan against the plain `tesseract` command, side by side on the same generated pages with
// the same models: time per page (wall, and the child's CPU time as `cpu_s`), and the character
// error rate `cer` against the text the page generator drew (whole-image reads only: tiled
// reads repeat the lines of overlapping tiles by design).
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "fixtures/page_truth.hpp"
#include "support/temp_dir.hpp"
#include "core/child_process.hpp"
#include "core/files.hpp"

namespace {

namespace fs = std::filesystem;
using pw::test_pages::PageKind;

const fs::path kLexiscan = fs::path(PANELWRIGHT_HELPER_DIR) / "lexiscan";
const fs::path kPageGenerator = fs::path(PANELWRIGHT_HELPER_DIR) / "../../tests/fixtures/make_test_page";
const fs::path kTesseract = "/usr/bin/tesseract";

// The models lexiscan loads for the page's language profile: its models, then the vertical ones.
const char* models_of(PageKind kind) {
  switch (kind) {
    case PageKind::VerticalJapanese: return "jpn+eng+jpn_vert";
    case PageKind::Thai: return "tha+eng";
    default: return "eng";
  }
}

struct Page {
  fs::path image;
  pw::test_pages::TestPage truth;
};

// Pages drawn on first use, in a folder removed at exit.
const Page& page_of(PageKind kind) {
  static const pw::testing::TempDir scratch{"lexiscan-bench"};
  static std::map<PageKind, Page> pages;
  const fs::path& folder = scratch.path();
  if (auto found = pages.find(kind); found != pages.end()) return found->second;
  const std::string name(pw::test_pages::kind_name(kind));
  const fs::path image = folder / (name + ".png");
  const fs::path truth = folder / (name + ".truth.json");
  auto made = pw::run_process(kPageGenerator, {name, image.string(), truth.string()});
  if (!made || !made->succeeded()) {
    std::fprintf(stderr, "could not run %s\n", kPageGenerator.c_str());
    std::exit(1);
  }
  auto read = pw::test_pages::read_truth(pw::read_text_file(truth).value_or(""));
  if (!read) {
    std::fprintf(stderr, "bad truth file %s: %s\n", truth.c_str(), read.error().c_str());
    std::exit(1);
  }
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
  for (auto _ : state) run_or_fail(state, kLexiscan, {page.image.string(), output.string(), mode, page.truth.language_profile});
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
  for (auto _ : state) run_or_fail(state, kTesseract, {page.image.string(), base.string(), "-l", models_of(kind), "tsv"});
  state.counters["cpu_s"] = (children_cpu_seconds() - cpu_before) / static_cast<double>(state.iterations());
  state.counters["cer"] = pw::test_pages::character_error_rate(page.truth, tesseract_lines(base.string() + ".tsv"));
}

#define PAGE_BENCHMARKS(name, kind)                                                                    \
  BENCHMARK_CAPTURE(BM_tesseract_command, name, kind)->Unit(benchmark::kMillisecond)->Iterations(5);  \
  BENCHMARK_CAPTURE(BM_lexiscan, name##_whole, kind, "default")->Unit(benchmark::kMillisecond)->Iterations(5); \
  BENCHMARK_CAPTURE(BM_lexiscan, name##_tiled, kind, "tile_2x3_up5")->Unit(benchmark::kMillisecond)->Iterations(2)

PAGE_BENCHMARKS(english, PageKind::English);
PAGE_BENCHMARKS(japanese_vertical, PageKind::VerticalJapanese);
PAGE_BENCHMARKS(thai, PageKind::Thai);
PAGE_BENCHMARKS(dark_panel, PageKind::DarkPanel);

}  // namespace
