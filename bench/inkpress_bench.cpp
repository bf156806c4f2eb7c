// inkpress on the generated pages: time per page for each clean-up mode, side by side with
// lexiscan's time on the same page (wall time, and the child's CPU time as `cpu_s`).
// And two round trips through lexiscan on the English page, for each clean-up mode:
//   residue_pct: the share of the source's characters still recognised inside the source boxes
//     after clean-up alone (every translation is an invisible word joiner), goal under 2 %;
//   cer_pct: the character error rate of an English translation read back from the rendered
//     page, each recognised line scored against the text drawn where it lies, goal under 5 %.
// And on the manga pages (manga_set.hpp), for each clean-up mode, kind of art and set of seeds,
// with the truth as OCR input:
//   legible_pct: the share of the source's characters still read by lexiscan after clean-up
//     alone (translations invisible), goal under 1 %; also by kind of lettering;
//   ground_mad: the mean difference (grey levels) of the cleaned page to its bare copy over
//     the text boxes and their halo, and ground_off_pct the share of those pixels off by more
//     than 48 levels (white boxes on dark ground, smudges, letters left);
//   cer_pct: the character error rate of an English translation read back from the rendered
//     page, each recognised line scored against the text drawn where it lies (as this build
//     lays the page out), the lines of each in reading order, goal under 2 %; also by kind of
//     lettering (of a group's first line);
//   slowest_s: the longest inkpress run on one page of the set (wall time).
// INKPRESS_PROGRAM=<path> scores another inkpress build with this build's lexiscan as reader.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include "core/child_process.hpp"
#include "core/files.hpp"
#include "fixtures/page_truth.hpp"
#include "inkpress/ground_groups.hpp"
#include "inkpress/page_image.hpp"
#include "inkpress/page_renderer.hpp"
#include "inkpress/page_text.hpp"
#include "inkpress/typesetter.hpp"
#include "manga_set.hpp"
#include "records/inkpress_command_line.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using pw::test_pages::line_id;
using pw::test_pages::PageKind;

const fs::path kInkpress = pw::bench::program("inkpress", "INKPRESS_PROGRAM");
const fs::path kLexiscan = fs::path(PANELWRIGHT_HELPER_DIR) / "lexiscan";
using pw::bench::kPageGenerator;

// English into other English: no word of a line repeats a word of its source.
const std::map<std::string, std::string> kEnglishRewording = {
    {"b001", "Tell me where"},    {"b002", "that chart is!"},
    {"b003", "I said so twice."}, {"b004", "Look below"},
    {"b005", "the stone arch!"},  {"b006", "So we go"},
    {"b007", "at first light."},  {"b008", "Hold on,"},
    {"b009", "Captain Rowan!"},   {"b010", "Later, down at the docks..."}};

struct Page {
  fs::path image;
  fs::path truth_file;  // has the form of an OCR JSON file, so it serves as inkpress's input too
  pw::test_pages::TestPage truth;
};

using pw::bench::scratch;
using pw::bench::stop;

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
fs::path translation_file(const pw::test_pages::TestPage& truth, const std::string& name, TextOf text_of) {
  pw::TranslationPayload payload;
  for (std::size_t i = 0; i < truth.lines.size(); ++i) {
    payload.translations.push_back(
        {line_id(i), truth.lines[i].text, std::nullopt, text_of(line_id(i)), 1.0, false, ""});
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

std::vector<std::string> render_arguments(const fs::path& image, const fs::path& ocr, const fs::path& translation,
                                          const fs::path& output, const std::string& mode) {
  return {image.string(),  ocr.string(), translation.string(),
          output.string(), "14",         "34",
          "0.86",          "0.92",       "bold",
          "true",          "balanced",   "",
          "balanced",      mode,         "20",
          "#ffffff"};
}

bool render(benchmark::State& state, const fs::path& image, const fs::path& ocr, const fs::path& translation,
            const fs::path& output, const std::string& mode) {
  return run(state, kInkpress, render_arguments(image, ocr, translation, output, mode));
}

std::vector<pw::test_pages::ScoredLine> recognise(benchmark::State& state, const fs::path& image,
                                                  const std::string& profile = "en-US") {
  const fs::path json = image.string() + ".ocr.json";
  if (!run(state, kLexiscan, {image.string(), json.string(), "default", profile})) return {};
  return pw::test_pages::recognised_lines(pw::read_text_file(json).value_or(""));
}

// Lines read back, top to bottom and left to right: the order a reader takes the drawn
// translation in, whatever order the recognizer's regions give them in. Pieces of one line
// (the recognizer may cut a line in two, their tops a pixel or two apart) go left to right.
std::vector<pw::test_pages::ScoredLine> in_reading_order(std::vector<pw::test_pages::ScoredLine> lines) {
  std::ranges::stable_sort(lines, {}, [](const auto& line) { return line.box.y; });
  for (auto start = lines.begin(); start != lines.end();) {
    const double middle = start->box.y + start->box.h / 2;
    const auto end = std::find_if(start, lines.end(), [&](const auto& line) { return line.box.y > middle; });
    std::stable_sort(start, end, [](const auto& a, const auto& b) { return a.box.x < b.box.x; });
    start = end;
  }
  return lines;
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

// The translation as the truth of a page: one line per group, in the box its text is drawn in
// (laid out in process with the render arguments given), so each line read back is scored
// against the text drawn where it was read.
pw::test_pages::TestPage translation_truth(const pw::test_pages::TestPage& source,
                                           const std::vector<std::string>& arguments) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const auto job = pw::parse_inkpress_arguments(views);
  if (!job) stop(job.error());
  const auto image = pw::inkpress::load_page_image(job->source);
  const auto ocr = pw::read_ocr_payload(job->ocr_json);
  const auto translation = pw::read_translation_payload(job->translation_json);
  if (!image || !ocr || !translation) stop("could not lay out " + job->source.string());
  pw::inkpress::PageText text =
      pw::inkpress::page_text(*ocr, *translation, job->options, image->width(), image->height());
  pw::inkpress::split_by_ground(text, image->pixels());
  static const pw::inkpress::Typesetter typesetter;
  const pw::inkpress::RenderedPage page = pw::inkpress::render_page(*image, text, job->options, typesetter);
  pw::test_pages::TestPage truth = source;
  truth.lines.clear();
  for (std::size_t g = 0; g < text.groups.size(); ++g) {
    const pw::inkpress::PixelRect& b = page.groups[g].text.drawn;
    const std::string& role = source.lines[text.groups[g].members.front()].role;
    truth.lines.push_back({text.groups[g].text, {b.x - 4.0, b.y - 4.0, b.w + 8.0, b.h + 8.0}, false, role});
  }
  return truth;
}

void BM_inkpress(benchmark::State& state, PageKind kind, std::string mode) {
  const Page& page = page_of(kind);
  const fs::path translation =
      translation_file(page.truth, "timing", [](const std::string& id) { return "Translated line " + id.substr(1); });
  const fs::path output = scratch() / (std::string(pw::test_pages::kind_name(kind)) + "." + mode + ".png");
  const double cpu_before = children_cpu_seconds();
  for (auto _ : state) {
    if (!render(state, page.image, page.truth_file, translation, output, mode)) break;
  }
  state.counters["cpu_s"] = (children_cpu_seconds() - cpu_before) / double(state.iterations());
}

// A model that loops gives one block a translation of 20,000 characters without a break; the
// other blocks as in BM_inkpress, which is the reference.
void BM_inkpress_looping_translation(benchmark::State& state, PageKind kind) {
  const Page& page = page_of(kind);
  const fs::path translation = translation_file(page.truth, "looping", [](const std::string& id) {
    if (id != "b001") return "Translated line " + id.substr(1);
    std::string looped;
    for (int i = 0; i < 20000; ++i) looped += "\u30fc";
    return looped;
  });
  const fs::path output = scratch() / (std::string(pw::test_pages::kind_name(kind)) + ".looping.png");
  for (auto _ : state) {
    if (!render(state, page.image, page.truth_file, translation, output, "white_fill")) break;
  }
}

// An OCR file of `count` boxes piled on a 400 by 260 pixel part of the English page, each
// overlapping many others (a recognizer gone wrong on texture), each with a short translation: the time should grow
// with the boxes, not with their pairs. The page's own ten boxes (BM_inkpress english) are the
// reference; `cpu_ms_per_box` (the child's CPU time) compares the counts.
void BM_inkpress_many_boxes(benchmark::State& state) {
  const auto count = std::size_t(state.range(0));
  const Page& page = page_of(PageKind::English);
  pw::OcrPayload ocr{1000.0, 1500.0, {}};
  pw::TranslationPayload translation;
  std::uint32_t random = 12345;
  const auto next = [&](int below) {
    random = random * 1664525u + 1013904223u;
    return double((random >> 8) % std::uint32_t(below));
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string id = line_id(i);
    const double w = 60 + next(140), h = 20 + next(40);
    ocr.blocks.push_back({id, "word " + id, 0.9, {300 + next(200), 500 + next(200), w, h}});
    translation.translations.push_back({id, "word", std::nullopt, "Mot " + id.substr(1), 1.0, false, ""});
  }
  const std::string name = "boxes_" + std::to_string(count);
  const fs::path ocr_file = scratch() / (name + ".ocr.json"),
                 translation_file = scratch() / (name + ".translation.json");
  if (!pw::write_file(ocr_file, pw::json::to_pretty(ocr)) ||
      !pw::write_file(translation_file, pw::json::to_pretty(translation))) {
    stop("could not write " + ocr_file.string());
  }
  const fs::path output = scratch() / (name + ".png");
  const double cpu_before = children_cpu_seconds();
  for (auto _ : state) {
    if (!render(state, page.image, ocr_file, translation_file, output, "text_inpaint")) break;
  }
  const double cpu = (children_cpu_seconds() - cpu_before) / double(state.iterations());
  state.counters["cpu_s"] = cpu;
  state.counters["cpu_ms_per_box"] = 1000 * cpu / double(count);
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
  const fs::path invisible = translation_file(page.truth, "invisible", [](const std::string&) { return "\u2060"; });
  const fs::path reworded =
      translation_file(page.truth, "reworded", [](const std::string& id) { return kEnglishRewording.at(id); });
  const fs::path cleaned = scratch() / ("cleaned." + mode + "." + format + ".png");
  const fs::path rendered = scratch() / ("rendered." + mode + "." + format + ".png");
  for (auto _ : state) {
    if (!render(state, page.image, page.truth_file, invisible, cleaned, mode) ||
        !render(state, page.image, page.truth_file, reworded, rendered, mode))
      break;
    state.counters["residue_pct"] = 100 * residue_share(page, recognise(state, cleaned));
    const auto truth =
        translation_truth(page.truth, render_arguments(page.image, page.truth_file, reworded, rendered, mode));
    state.counters["cer_pct"] = 100 * pw::test_pages::character_error_rate(truth, recognise(state, rendered));
  }
}

using pw::bench::MangaSet;

constexpr const char* kWords[] = {"river", "lamp",  "green",  "sugar",  "window", "quick", "paper", "stone",
                                  "music", "seven", "garden", "silver", "plan",   "cloud", "table", "orange"};

// Three English words for each block, none of them in the source.
std::string english_for(const std::string& id) {
  const int n = std::stoi(id.substr(1));
  return std::string(kWords[n % 16]) + " " + kWords[(n * 5 + 3) % 16] + " " + kWords[(n * 11 + 7) % 16];
}

// Grey-level difference of the cleaned page to the bare one over the text boxes and their halo.
struct Ground {
  double sum = 0, off = 0, pixels = 0;
  void add(const fs::path& cleaned, const pw::bench::MangaPage& page) {
    const auto a = pw::inkpress::load_page_image(cleaned), b = pw::inkpress::load_page_image(page.bare);
    if (!a || !b) pw::bench::stop("could not read " + cleaned.string());
    cv::Mat grey_a, grey_b, difference;
    cv::cvtColor(a->pixels(), grey_a, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(b->pixels(), grey_b, cv::COLOR_BGRA2GRAY);
    cv::absdiff(grey_a, grey_b, difference);
    cv::Mat1b mask(difference.size(), std::uint8_t(0));
    for (const auto& line : page.truth.lines) {
      const cv::Rect box(int(line.box.x) - 6, int(line.box.y) - 6, int(line.box.w) + 12, int(line.box.h) + 12);
      mask(box & cv::Rect(0, 0, mask.cols, mask.rows)).setTo(255);
    }
    sum += cv::sum(difference & mask)[0];
    off += cv::countNonZero((difference > 48) & mask);
    pixels += cv::countNonZero(mask);
  }
};

// With INKPRESS_BENCH_MISREADS set: each line read back wrong and each read where nothing was drawn.
void show_misreads(const std::string& name, const pw::test_pages::TestPage& truth,
                   const std::vector<pw::test_pages::ScoredLine>& read) {
  const auto match = pw::test_pages::match_lines(truth, read);
  for (std::size_t i = 0; i < truth.lines.size(); ++i) {
    if (match.errors[i] == 0) continue;
    std::string seen;
    for (const auto& line : read) {
      if (pw::test_pages::overlap_area(line.box, truth.lines[i].box) > 0) seen += "[" + line.text + "]";
    }
    const auto& box = truth.lines[i].box;
    std::fprintf(stderr, "%s %s at %.0f,%.0f %.0fx%.0f: \"%s\" read %s\n", name.c_str(), truth.lines[i].role.c_str(),
                 box.x, box.y, box.w, box.h, truth.lines[i].text.c_str(), seen.c_str());
  }
  for (const auto& line : read) {
    const bool stray = std::ranges::none_of(
        truth.lines, [&](const auto& drawn) { return pw::test_pages::overlap_area(line.box, drawn.box) > 0; });
    if (stray)
      std::fprintf(stderr, "%s stray at %.0f,%.0f: \"%s\"\n", name.c_str(), line.box.x, line.box.y, line.text.c_str());
  }
}

// The roles of the lines of a set of pages, in order.
std::vector<std::string> roles_of(PageKind kind, MangaSet set) {
  std::vector<std::string> roles;
  for (int seed : pw::bench::seeds_of(set)) {
    for (const auto& line : pw::bench::manga_page(kind, seed).truth.lines) {
      if (!line.role.empty() && std::ranges::find(roles, line.role) == roles.end()) roles.push_back(line.role);
    }
  }
  std::ranges::sort(roles);
  return roles;
}

void BM_manga_cleanup(benchmark::State& state, std::string mode, PageKind kind, MangaSet set) {
  const std::vector<std::string> roles = roles_of(kind, set);
  for (auto _ : state) {
    pw::test_pages::TextScore left, translated;
    std::vector<pw::test_pages::TextScore> left_by_role(roles.size()), translated_by_role(roles.size());
    Ground ground;
    double slowest = 0;
    for (int seed : pw::bench::seeds_of(set)) {
      const auto& page = pw::bench::manga_page(kind, seed);
      const std::string name = page.image.stem().string() + "." + mode;
      const fs::path invisible =
          translation_file(page.truth, name + ".invisible", [](const std::string&) { return "\u2060"; });
      const fs::path english = translation_file(page.truth, name + ".english", english_for);
      const fs::path cleaned = scratch() / (name + ".cleaned.png"), rendered = scratch() / (name + ".rendered.png");
      const auto started = std::chrono::steady_clock::now();
      if (!render(state, page.image, page.truth_file, invisible, cleaned, mode)) return;
      slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      if (!render(state, page.image, page.truth_file, english, rendered, mode)) return;
      const auto read = recognise(state, cleaned, page.truth.language_profile);
      left.add(pw::test_pages::score_text(page.truth, read));
      ground.add(cleaned, page);
      const auto truth =
          translation_truth(page.truth, render_arguments(page.image, page.truth_file, english, rendered, mode));
      const auto read_back = in_reading_order(recognise(state, rendered));
      translated.add(pw::test_pages::score_text(truth, read_back));
      if (std::getenv("INKPRESS_BENCH_MISREADS"))
        show_misreads(page.image.stem().string() + " " + mode, truth, read_back);
      for (std::size_t r = 0; r < roles.size(); ++r) {
        left_by_role[r].add(pw::test_pages::score_text(page.truth, read, roles[r]));
        translated_by_role[r].add(pw::test_pages::score_text(truth, read_back, roles[r]));
      }
    }
    state.counters["legible_pct"] = 100 * left.legible_share();
    state.counters["ground_mad"] = ground.sum / std::max(1.0, ground.pixels);
    state.counters["ground_off_pct"] = 100 * ground.off / std::max(1.0, ground.pixels);
    state.counters["cer_pct"] = 100 * translated.error_rate();
    state.counters["slowest_s"] = slowest;
    for (std::size_t r = 0; r < roles.size(); ++r) {
      state.counters["legible_" + roles[r]] = 100 * left_by_role[r].legible_share();
      state.counters["cer_" + roles[r]] = 100 * translated_by_role[r].error_rate();
    }
  }
}

#define MANGA_CLEANUP_ROW(mode, kind_name, kind, set_name, set)                                    \
  BENCHMARK_CAPTURE(BM_manga_cleanup, mode##_##kind_name##_##set_name, #mode, PageKind::kind, set) \
      ->Unit(benchmark::kSecond)                                                                   \
      ->Iterations(1)

#define MANGA_CLEANUP(mode, set_name, set)                          \
  MANGA_CLEANUP_ROW(mode, light, MangaLight, set_name, set);        \
  MANGA_CLEANUP_ROW(mode, medium, MangaMedium, set_name, set);      \
  MANGA_CLEANUP_ROW(mode, heavy, MangaHeavy, set_name, set);        \
  MANGA_CLEANUP_ROW(mode, grounds, MangaGrounds, set_name, set);    \
  MANGA_CLEANUP_ROW(mode, web, MangaWeb, set_name, set);            \
  MANGA_CLEANUP_ROW(mode, zh_cn, ChineseSimplified, set_name, set); \
  MANGA_CLEANUP_ROW(mode, ko, Korean, set_name, set);               \
  MANGA_CLEANUP_ROW(mode, scan, MangaScan, set_name, set)

MANGA_CLEANUP(white_fill, tuning, MangaSet::Tuning);
MANGA_CLEANUP(text_inpaint, tuning, MangaSet::Tuning);
MANGA_CLEANUP(bubble_clean, tuning, MangaSet::Tuning);
MANGA_CLEANUP(white_fill, held_back, MangaSet::HeldBack);
MANGA_CLEANUP(text_inpaint, held_back, MangaSet::HeldBack);
MANGA_CLEANUP(bubble_clean, held_back, MangaSet::HeldBack);

#define PAGE_BENCHMARKS(name, kind)                                                                                    \
  BENCHMARK_CAPTURE(BM_lexiscan_same_page, name, kind)->Unit(benchmark::kMillisecond)->Iterations(3);                  \
  BENCHMARK_CAPTURE(BM_inkpress, name##_white_fill, kind, "white_fill")->Unit(benchmark::kMillisecond)->Iterations(5); \
  BENCHMARK_CAPTURE(BM_inkpress, name##_text_inpaint, kind, "text_inpaint")                                            \
      ->Unit(benchmark::kMillisecond)                                                                                  \
      ->Iterations(5);                                                                                                 \
  BENCHMARK_CAPTURE(BM_inkpress, name##_bubble_clean, kind, "bubble_clean")                                            \
      ->Unit(benchmark::kMillisecond)                                                                                  \
      ->Iterations(5)

PAGE_BENCHMARKS(english, PageKind::English);
PAGE_BENCHMARKS(japanese_vertical, PageKind::VerticalJapanese);
PAGE_BENCHMARKS(thai, PageKind::Thai);
PAGE_BENCHMARKS(dark_panel, PageKind::DarkPanel);
PAGE_BENCHMARKS(tile_cut, PageKind::TileCut);
PAGE_BENCHMARKS(manga_medium, PageKind::MangaMedium);
PAGE_BENCHMARKS(manga_grounds, PageKind::MangaGrounds);

BENCHMARK(BM_inkpress_many_boxes)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_CAPTURE(BM_inkpress_looping_translation, english, PageKind::English)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_inkpress_looping_translation, japanese_vertical, PageKind::VerticalJapanese)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The English page as drawn (PNG) and as a JPEG of quality 85, whose artefacts ring around the letters.
#define ROUND_TRIPS(format)                                                        \
  BENCHMARK_CAPTURE(BM_round_trip, white_fill_##format, "white_fill", #format)     \
      ->Unit(benchmark::kMillisecond)                                              \
      ->Iterations(1);                                                             \
  BENCHMARK_CAPTURE(BM_round_trip, text_inpaint_##format, "text_inpaint", #format) \
      ->Unit(benchmark::kMillisecond)                                              \
      ->Iterations(1);                                                             \
  BENCHMARK_CAPTURE(BM_round_trip, bubble_clean_##format, "bubble_clean", #format) \
      ->Unit(benchmark::kMillisecond)                                              \
      ->Iterations(1)

ROUND_TRIPS(png);
ROUND_TRIPS(jpg);

}  // namespace
