/*
 * Turns counts of ink along one axis into half-open spans of indices, then corrects those spans.
 * Stretches of non-zero counts come first; further functions join runs too narrow to stand alone,
 * cut those too wide, or widen them. Spans index the profile they came from, so later steps need
 * one with the same positions. To regain faint edges, widening needs the profile as it was before
 * they were emptied.
 */
#include "lexiscan/ink_runs.hpp"

#include <algorithm>
#include <functional>

namespace pw::helpers {
namespace {

// A column narrower than this share of the widest is a mark beside a column, not a column.
constexpr double kNarrowColumn = 0.35;

// The index of the least count in [begin, end), the first of equals.
int emptiest(const std::vector<int>& profile, int begin, int end) {
  return int(std::min_element(profile.begin() + begin, profile.begin() + end) - profile.begin());
}

// A run this much wider than a column of its block holds texture beside the column (bits of
// hatching between two haloed columns): a strip this share of a column wide at one end, parted
// from the glyphs by a halo, where the count falls to this share of the run's median (a place
// little emptier is as often the gap inside a wide glyph, such as 心, and cutting there loses it).
constexpr double kWiderThanColumn = 1.3;
constexpr double kLeastTextureShare = 0.25;
constexpr double kMostTextureShare = 0.5;
constexpr double kHaloCount = 0.5;

// The median count over a run.
int median_count(const std::vector<int>& profile, const Span& run) {
  std::vector<int> counts(profile.begin() + run.begin, profile.begin() + run.end);
  // An even number of counts gives the upper middle: 1, 5, 9, 20 gives 9. The run must not be
  // empty.
  const auto middle = counts.begin() + std::ptrdiff_t(counts.size() / 2);
  std::ranges::nth_element(counts, middle);
  return *middle;
}

}  // namespace

std::vector<Span> ink_runs(const std::vector<int>& profile, int min_gap) {
  std::vector<Span> runs;
  const int n = static_cast<int>(profile.size());
  for (int i = 0; i < n;) {
    if (profile[std::size_t(i)] == 0) {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && profile[std::size_t(end)] != 0) ++end;
    // With `min_gap` 3, {0, 5} and {7, 9} become {0, 9}, but {0, 5} and {8, 9} stay apart. With 1,
    // nothing is joined.
    if (!runs.empty() && i - runs.back().end < min_gap) runs.back().end = end;
    else runs.push_back({i, end});
    i = end;
  }
  return runs;
}

std::vector<Span> column_runs(const std::vector<int>& profile, int min_gap) {
  std::vector<Span> runs = ink_runs(profile, min_gap);
  // The widest run is measured anew after each join, since a join can raise the limit. Every pass
  // removes one run, so the loop ends.
  for (;;) {
    if (runs.size() < 2) return runs;
    const int widest = std::ranges::max(runs, {}, &Span::length).length();
    const auto narrow = std::ranges::find_if(runs, [&](const Span& s) { return s.length() < kNarrowColumn * widest; });
    if (narrow == runs.end()) return runs;
    const std::size_t i = std::size_t(narrow - runs.begin());
    const bool has_left = i > 0, has_right = i + 1 < runs.size();
    // With {0, 20}, {24, 28} and {40, 60} the limit is 7; the middle run goes left over a gap of
    // 4, giving {0, 28}. Equal gaps go left.
    const bool to_left = has_left && (!has_right || narrow->begin - runs[i - 1].end <= runs[i + 1].begin - narrow->end);
    if (to_left) runs[i - 1].end = narrow->end;
    else runs[i + 1].begin = narrow->begin;
    runs.erase(narrow);
  }
}

std::vector<Span> split_wide_runs(std::vector<Span> runs, const std::vector<int>& profile, int widest) {
  for (std::size_t i = 0; i < runs.size();) {
    const Span run = runs[i];
    // A run that is cut has at least 3 places, so both halves keep one after the cut place is
    // dropped. The index stays put, so the left half is measured again.
    if (run.length() <= std::max(widest, 2)) {
      ++i;
      continue;
    }
    const int cut = emptiest(profile, run.begin + run.length() / 3, run.end - run.length() / 3);
    runs[i] = {run.begin, cut};
    runs.insert(runs.begin() + std::ptrdiff_t(i) + 1, Span{cut + 1, run.end});
  }
  return runs;
}

std::vector<Span> split_parted_runs(std::vector<Span> runs, const std::vector<int>& profile, int wide, double share) {
  for (std::size_t i = 0; i < runs.size();) {
    const Span run = runs[i];
    const int cut = run.length() > std::max(wide, 2)
                        ? emptiest(profile, run.begin + run.length() / 3, run.end - run.length() / 3)
                        : -1;
    // The side with the lower median sets the bar: medians 40 and 30 with a share of 0.5 need a
    // count under 15. Testing for -1 first keeps the index valid.
    if (cut < 0 || profile[std::size_t(cut)] >= share * std::min(median_count(profile, {run.begin, cut}),
                                                                 median_count(profile, {cut + 1, run.end}))) {
      ++i;
      continue;
    }
    runs[i] = {run.begin, cut};
    runs.insert(runs.begin() + std::ptrdiff_t(i) + 1, Span{cut + 1, run.end});
  }
  return runs;
}

std::vector<Span> cut_texture_beside_columns(std::vector<Span> runs, const std::vector<int>& profile, int column) {
  std::vector<Span> out;
  // For a column 40 wide these are 10 and 20: a run {0, 60}, over the limit of 52, is searched at
  // 10 to 20 and 39 to 49. A column under 4 wide gives 0, where a cut could leave an empty strip.
  const int least = int(kLeastTextureShare * column), most = int(kMostTextureShare * column);
  for (const Span& run : runs) {
    if (run.length() <= kWiderThanColumn * column || least < 1) {
      out.push_back(run);
      continue;
    }
    const int left = emptiest(profile, run.begin + least, run.begin + most + 1);
    const int right = emptiest(profile, run.end - most - 1, run.end - least);
    const int cut = profile[std::size_t(right)] < profile[std::size_t(left)] ? right : left;
    if (profile[std::size_t(cut)] > kHaloCount * median_count(profile, run)) {
      out.push_back(run);
      continue;
    }
    out.push_back({run.begin, cut});
    out.push_back({cut + 1, run.end});
  }
  return out;
}

std::vector<int> without_faint_ink(std::vector<int> profile, int min_gap, double share) {
  for (const Span& run : ink_runs(profile, min_gap)) {
    std::vector<int> counts(profile.begin() + run.begin, profile.begin() + run.end);
    // Index 9 of 10 counts, or 18 of 20. Empty places bridged by `min_gap` are counted too and can
    // lower the strong count.
    const auto strong = counts.begin() + std::ptrdiff_t(counts.size() * 9 / 10);
    std::ranges::nth_element(counts, strong);
    const double faint = share * *strong;
    for (int i = run.begin; i < run.end; ++i) {
      if (profile[std::size_t(i)] < faint) profile[std::size_t(i)] = 0;
    }
  }
  return profile;
}

std::vector<Span> widened_over_ink(std::vector<Span> runs, const std::vector<int>& profile, int reach) {
  const auto inked = [&](int i) { return profile[std::size_t(i)] > 0; };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The run before is already widened, so ink between two runs goes to the left one first and
    // widening cannot make them overlap.
    const int low = i > 0 ? runs[i - 1].end : 0;
    const int high = i + 1 < runs.size() ? runs[i + 1].begin : int(profile.size());
    for (int k = 0; k < reach && runs[i].begin > low && inked(runs[i].begin - 1); ++k) --runs[i].begin;
    for (int k = 0; k < reach && runs[i].end < high && inked(runs[i].end); ++k) ++runs[i].end;
  }
  return runs;
}

std::optional<Span> lone_line_core(const std::vector<int>& profile, double share) {
  std::vector<int> counts;
  for (const int count : profile) {
    if (count > 0) counts.push_back(count);
  }
  if (counts.empty()) return std::nullopt;
  const auto strong = counts.begin() + std::ptrdiff_t(counts.size() * 9 / 10);
  std::ranges::nth_element(counts, strong);
  std::vector<int> dense(profile.size(), 0);
  // With a share of at most 1 the strong count itself passes, so there is a first run to return
  // below.
  for (std::size_t i = 0; i < profile.size(); ++i) dense[i] = profile[i] >= share * *strong ? 1 : 0;
  std::vector<Span> runs = ink_runs(dense, 1);
  std::ranges::sort(runs, std::greater{}, &Span::length);
  if (runs.size() >= 2 && 2 * runs[1].length() >= runs[0].length()) return std::nullopt;
  return runs.front();
}

}  // namespace pw::helpers
