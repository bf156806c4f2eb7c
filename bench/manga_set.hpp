// The generated manga pages the helper benchmarks score on: for each kind of art (light,
// medium, heavy) a tuning set of seeds 1 to 6 and a held-back set of seeds 101 to 106, which no
// change is tuned on. The format follows the seed: PNG, JPEG of quality 85, WebP with grain.
// Each page comes with its truth and a bare copy (the same page without lettering, as PNG).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/child_process.hpp"
#include "core/files.hpp"
#include "fixtures/page_truth.hpp"
#include "support/temp_dir.hpp"

namespace pw::bench {

namespace fs = std::filesystem;

inline const fs::path kPageGenerator = fs::path(PANELWRIGHT_HELPER_DIR) / "../../tests/fixtures/make_test_page";

// A program of the build, or the one an environment variable names (to score an earlier build
// beside this one in the same run).
inline fs::path program(const char* name, const char* variable) {
  const char* chosen = std::getenv(variable);
  return chosen && *chosen ? fs::path(chosen) : fs::path(PANELWRIGHT_HELPER_DIR) / name;
}

[[noreturn]] inline void stop(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(1);
}

inline const fs::path& scratch() {
  static const pw::testing::TempDir folder{"helper-bench"};
  return folder.path();
}

struct MangaPage {
  fs::path image;
  fs::path truth_file;  // has the form of an OCR JSON file, so it serves as inkpress's input too
  fs::path bare;        // the page without lettering
  test_pages::TestPage truth;
};

enum class MangaSet { Tuning, HeldBack };

inline std::vector<int> seeds_of(MangaSet set) {
  return set == MangaSet::Tuning ? std::vector<int>{1, 2, 3, 4, 5, 6} : std::vector<int>{101, 102, 103, 104, 105, 106};
}

// Web pages are JPEG whatever the seed.
inline const char* format_of(test_pages::PageKind kind, int seed) {
  if (kind == test_pages::PageKind::MangaWeb) return "jpg";
  constexpr const char* formats[] = {"png", "jpg", "webp"};
  return formats[seed % 3];
}

inline const MangaPage& manga_page(test_pages::PageKind kind, int seed) {
  static std::map<std::pair<test_pages::PageKind, int>, MangaPage> pages;
  if (auto found = pages.find({kind, seed}); found != pages.end()) return found->second;
  const std::string name = std::string(test_pages::kind_name(kind)) + "_" + std::to_string(seed);
  const std::string spec = std::string(test_pages::kind_name(kind)) + ":" + std::to_string(seed);
  MangaPage page{scratch() / (name + "." + format_of(kind, seed)),
                 scratch() / (name + ".truth.json"),
                 scratch() / (name + ".bare.png"),
                 {}};
  for (const auto& args :
       {std::vector<std::string>{spec, page.image.string(), page.truth_file.string()},
        std::vector<std::string>{spec, page.bare.string(), (scratch() / "bare.json").string(), "--bare"}}) {
    auto made = run_process(kPageGenerator, args);
    if (!made || !made->succeeded()) stop("could not run " + kPageGenerator.string());
  }
  auto truth = test_pages::read_truth(read_text_file(page.truth_file).value_or(""));
  if (!truth) stop("bad truth file " + page.truth_file.string());
  page.truth = std::move(*truth);
  return pages[{kind, seed}] = std::move(page);
}

}  // namespace pw::bench
