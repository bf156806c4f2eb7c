// inkpress on the generated pages: time per page for each clean-up mode, side by side with
// lexiscan's time on the same page (wall time, and the child's CPU time as `cpu_s`).
// And two round trips through lexiscan on the English page, for each clean-up mode:
//   residue_pct: the share of the source's characters still recognised inside the source boxes
//     after clean-up alone (every translation is an invisible word joiner), goal under 2 %;
//   cer_pct: the character error rate of an English translation read back from the rendered
//     page, each recognised line scored against the bubble it lies in, goal under 5 %.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "fixtures/page_truth.hpp"
#include "support/temp_dir.hpp"
#include "core/child_process.hpp"
#include "core/files.hpp"
#include "records/box_groups.hpp"
#include "records/translation_payload.hpp"

namespace {

namespace fs = std::filesystem;
using pw::test_pages::line_id;
using pw::test_pages::PageKind;

const fs::path kInkpress = fs::path(PANELWRIGHT_HELPER_DIR) / "inkpress";
const fs::path kLexiscan = fs::path(PANELWRIGHT_HELPER_DIR) / "lexiscan";
const fs::path kPageGenerator = fs::path(PANELWRIGHT_HELPER_DIR) / "../../tests/fixtures/make_test_page";

// English into other English: no word of a line repeats a word of its source.
const std::map<std::string, std::string> kEnglishRewording = {
    {"b001", "Tell me where"},   {"b002", "that chart is!"},   {"b003", "I said so twice."},
    {"b004", "Look below"},      {"b005", "the stone arch!"},  {"b006", "So we go"},
    {"b007", "at first light."}, {"b008", "Hold on,"},         {"b009", "Captain Rowan!"},
    {"b010", "Later, down at the docks..."}};

struct Page {
  fs::path image;
  fs::path truth_file;  // has the form of an OCR JSON file, so it serves as inkpress's input too
  pw::test_pages::TestPage truth;
};

// Pages, translations and outputs, in a folder removed at exit.
const fs::path& scratch() {
  static const pw::testing::TempDir folder{"inkpress-bench"};
  return folder.path();
}

[[noreturn]] void stop(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(1);
}

const Page& page_of(PageKind kind, const std::string& format = "png") {
  static std::map<std::pair<PageKind, std::string>, Page> pages;
  if (auto found = pages.find({kind, format}); found != pages.end()) return found->second;
  const std::string name(pw::test_pages::kind_name(kind));
  Page page{scratch() / (name + "." + format), scratch() / (name + "." + format + ".truth.json"), {}};
  auto made = pw::run_process(kPageGenerator, {name, page.image.string(), page.truth_file.string()});
  if (!made || !made->succeeded()) stop("could not run " + kPageGenerator.string());
  auto truth = pw::test_pages::read_truth(pw::read_text_file(page.truth_file).value_or(""));
  if (!truth) stop("bad truth file " + page.truth_file.string());
  page.truth = std::move(*truth);
  return pages[{kind, format}] = std::move(page);
}

// One translation per drawn line: `text_of` gives it from the block's id.
template <class TextOf>
fs::path translation_file(const Page& page, const std::string& name, TextOf text_of) {
  pw::TranslationPayload payload;
  for (std::size_t i = 0; i < page.truth.lines.size(); ++i) {
    payload.translations.push_back({line_id(i), page.truth.lines[i].text, std::nullopt, text_of(line_id(i)), 1.0,
                                    false, ""});
  }
  const fs::path path = scratch() / (name + ".translation.json");
  if (!pw::write_file(path, pw::json::to_pretty(payload))) stop("could not write " + path.string());
  return path;
}

double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool run(benchmark::State& state, const fs::path& program, const std::vector<std::string>& args) {
  auto out = pw::run_process(program, args);
  if (out && out->succeeded()) return true;
  state.SkipWithError((program.filename().string() + " failed: " + (out ? out->stderr_bytes : out.error())).c_str());
  return false;
}

bool render(benchmark::State& state, const Page& page, const fs::path& translation, const fs::path& output,
            const std::string& mode) {
  return run(state, kInkpress,
             {page.image.string(), page.truth_file.string(), translation.string(), output.string(), "14", "34", "0.86",
              "0.92", "bold", "true", "balanced", "", "balanced", mode, "20", "#ffffff"});
}

std::vector<pw::test_pages::ScoredLine> recognise(benchmark::State& state, const fs::path& image) {
  const fs::path json = image.string() + ".ocr.json";
  if (!run(state, kLexiscan, {image.string(), json.string(), "default", "en-US"})) return {};
  return pw::test_pages::recognised_lines(pw::read_text_file(json).value_or(""));
}

std::size_t visible_characters(std::string_view text) {
  std::size_t count = 0;
  for (char32_t c : pw::utf8_to_utf32(text)) count += !pw::is_white_space(c);
  return count;
}

bool centre_inside(const pw::BBox& box, const pw::BBox& area, double margin) {
  const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  return cx >= area.x - margin && cx <= area.x + area.w + margin && cy >= area.y - margin &&
         cy <= area.y + area.h + margin;
}

double residue_share(const Page& page, const std::vector<pw::test_pages::ScoredLine>& read) {
  std::size_t source = 0, left = 0;
  for (const auto& line : page.truth.lines) source += visible_characters(line.text);
  for (const auto& line : read) {
    for (const auto& drawn : page.truth.lines) {
      if (centre_inside(line.box, drawn.box, 10)) {
        left += visible_characters(line.text);
        break;
      }
    }
  }
  return double(left) / double(source);
}

// The translation as the truth of a page: one line per group of the source, in a box around it.
pw::test_pages::TestPage translation_truth(const Page& page) {
  std::vector<pw::OcrBlock> blocks;
  for (std::size_t i = 0; i < page.truth.lines.size(); ++i) {
    blocks.push_back({line_id(i), page.truth.lines[i].text, 1.0, page.truth.lines[i].box});
  }
  std::vector<std::vector<std::size_t>> groups = pw::group_boxes(blocks);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (std::ranges::none_of(groups, [&](const auto& g) { return std::ranges::find(g, i) != g.end(); })) {
      groups.push_back({i});
    }
  }
  pw::test_pages::TestPage truth = page.truth;
  truth.lines.clear();
  for (const auto& group : groups) {
    pw::test_pages::DrawnLine line;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (std::size_t i : group) {
      line.text += kEnglishRewording.at(blocks[i].id) + " ";
      const pw::BBox& b = blocks[i].bbox;
      left = std::min(left, b.x), top = std::min(top, b.y);
      right = std::max(right, b.x + b.w), bottom = std::max(bottom, b.y + b.h);
    }
    line.box = {left - 60, top - 60, right - left + 120, bottom - top + 120};
    truth.lines.push_back(line);
  }
  return truth;
}

void BM_inkpress(benchmark::State& state, PageKind kind, std::string mode) {
  const Page& page = page_of(kind);
  const fs::path translation =
      translation_file(page, "timing", [](const std::string& id) { return "Translated line " + id.substr(1); });
  const fs::path output = scratch() / (std::string(pw::test_pages::kind_name(kind)) + "." + mode + ".png");
  const double cpu_before = children_cpu_seconds();
  for (auto _ : state) {
    if (!render(state, page, translation, output, mode)) break;
  }
  state.counters["cpu_s"] = (children_cpu_seconds() - cpu_before) / double(state.iterations());
}

// A model that loops gives one block a translation of 20,000 characters without a break; the
// other blocks as in BM_inkpress, which is the reference.
void BM_inkpress_looping_translation(benchmark::State& state, PageKind kind) {
  const Page& page = page_of(kind);
  const fs::path translation = translation_file(page, "looping", [](const std::string& id) {
    if (id != "b001") return "Translated line " + id.substr(1);
    std::string looped;
    for (int i = 0; i < 20000; ++i) looped += "\u30fc";
    return looped;
  });
  const fs::path output = scratch() / (std::string(pw::test_pages::kind_name(kind)) + ".looping.png");
  for (auto _ : state) {
    if (!render(state, page, translation, output, "white_fill")) break;
  }
}

void BM_lexiscan_same_page(benchmark::State& state, PageKind kind) {
  const Page& page = page_of(kind);
  const fs::path output = scratch() / (std::string(pw::test_pages::kind_name(kind)) + ".lexiscan.json");
  const double cpu_before = children_cpu_seconds();
  for (auto _ : state) {
    if (!run(state, kLexiscan, {page.image.string(), output.string(), "default", page.truth.language_profile})) break;
  }
  state.counters["cpu_s"] = (children_cpu_seconds() - cpu_before) / double(state.iterations());
}

void BM_round_trip(benchmark::State& state, std::string mode, std::string format) {
  const Page& page = page_of(PageKind::English, format);
  const fs::path invisible = translation_file(page, "invisible", [](const std::string&) { return "\u2060"; });
  const fs::path reworded = translation_file(page, "reworded", [](const std::string& id) { return kEnglishRewording.at(id); });
  const fs::path cleaned = scratch() / ("cleaned." + mode + "." + format + ".png");
  const fs::path rendered = scratch() / ("rendered." + mode + "." + format + ".png");
  for (auto _ : state) {
    if (!render(state, page, invisible, cleaned, mode) || !render(state, page, reworded, rendered, mode)) break;
    state.counters["residue_pct"] = 100 * residue_share(page, recognise(state, cleaned));
    state.counters["cer_pct"] = 100 * pw::test_pages::character_error_rate(translation_truth(page), recognise(state, rendered));
  }
}

#define PAGE_BENCHMARKS(name, kind)                                                                      \
  BENCHMARK_CAPTURE(BM_lexiscan_same_page, name, kind)->Unit(benchmark::kMillisecond)->Iterations(3);   \
  BENCHMARK_CAPTURE(BM_inkpress, name##_white_fill, kind, "white_fill")->Unit(benchmark::kMillisecond)->Iterations(5); \
  BENCHMARK_CAPTURE(BM_inkpress, name##_text_inpaint, kind, "text_inpaint")->Unit(benchmark::kMillisecond)->Iterations(5); \
  BENCHMARK_CAPTURE(BM_inkpress, name##_bubble_clean, kind, "bubble_clean")->Unit(benchmark::kMillisecond)->Iterations(5)

PAGE_BENCHMARKS(english, PageKind::English);
PAGE_BENCHMARKS(japanese_vertical, PageKind::VerticalJapanese);
PAGE_BENCHMARKS(thai, PageKind::Thai);
PAGE_BENCHMARKS(dark_panel, PageKind::DarkPanel);
PAGE_BENCHMARKS(tile_cut, PageKind::TileCut);

BENCHMARK_CAPTURE(BM_inkpress_looping_translation, english, PageKind::English)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_inkpress_looping_translation, japanese_vertical, PageKind::VerticalJapanese)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The English page as drawn (PNG) and as a JPEG of quality 85, whose artefacts ring around the letters.
#define ROUND_TRIPS(format)                                                                             \
  BENCHMARK_CAPTURE(BM_round_trip, white_fill_##format, "white_fill", #format)->Unit(benchmark::kMillisecond)->Iterations(1); \
  BENCHMARK_CAPTURE(BM_round_trip, text_inpaint_##format, "text_inpaint", #format)->Unit(benchmark::kMillisecond)->Iterations(1); \
  BENCHMARK_CAPTURE(BM_round_trip, bubble_clean_##format, "bubble_clean", #format)->Unit(benchmark::kMillisecond)->Iterations(1)

ROUND_TRIPS(png);
ROUND_TRIPS(jpg);

}  // namespace
