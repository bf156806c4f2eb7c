#include "lexiscan/ink_runs.hpp"

#include <algorithm>

namespace pw::helpers {
namespace {

// A column narrower than this share of the widest is a mark beside a column, not a column.
constexpr double kNarrowColumn = 0.35;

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
    if (!runs.empty() && i - runs.back().end < min_gap) runs.back().end = end;
    else runs.push_back({i, end});
    i = end;
  }
  return runs;
}

std::vector<Span> column_runs(const std::vector<int>& profile, int min_gap) {
  std::vector<Span> runs = ink_runs(profile, min_gap);
  for (;;) {
    if (runs.size() < 2) return runs;
    const int widest = std::ranges::max(runs, {}, &Span::length).length();
    const auto narrow = std::ranges::find_if(runs, [&](const Span& s) { return s.length() < kNarrowColumn * widest; });
    if (narrow == runs.end()) return runs;
    const std::size_t i = std::size_t(narrow - runs.begin());
    const bool has_left = i > 0, has_right = i + 1 < runs.size();
    const bool to_left = has_left && (!has_right || narrow->begin - runs[i - 1].end <= runs[i + 1].begin - narrow->end);
    if (to_left) runs[i - 1].end = narrow->end;
    else runs[i + 1].begin = narrow->begin;
    runs.erase(narrow);
  }
}

std::vector<Span> split_wide_runs(std::vector<Span> runs, const std::vector<int>& profile, int widest) {
  for (std::size_t i = 0; i < runs.size();) {
    const Span run = runs[i];
    if (run.length() <= std::max(widest, 2)) {
      ++i;
      continue;
    }
    const auto first = profile.begin() + run.begin + run.length() / 3;
    const int cut = int(std::min_element(first, profile.begin() + run.end - run.length() / 3) - profile.begin());
    runs[i] = {run.begin, cut};
    runs.insert(runs.begin() + std::ptrdiff_t(i) + 1, Span{cut + 1, run.end});
  }
  return runs;
}

}  // namespace pw::helpers
