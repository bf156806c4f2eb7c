#include "lexiscan/text_direction.hpp"

#include <algorithm>
#include <optional>

#include "lexiscan/ink_runs.hpp"

namespace pw::helpers {
namespace {

// The gaps between lines must be this many times those between the glyphs of a line.
constexpr double kClearlyWider = 1.5;
// Gaps of a pixel or two are the anti-aliased edges of strokes, not spacing.
constexpr int kLeastGap = 3;

// The median blank gap between the runs of ink of a profile; none with fewer than two runs.
std::optional<int> typical_gap(const std::vector<int>& profile) {
  const std::vector<Span> runs = ink_runs(profile, 1);
  std::vector<int> gaps;
  for (std::size_t i = 1; i < runs.size(); ++i) gaps.push_back(runs[i].begin - runs[i - 1].end);
  if (gaps.empty()) return std::nullopt;
  const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
  std::ranges::nth_element(gaps, middle);
  return *middle;
}

bool clearly_wider(int gap, int other) { return gap >= kLeastGap && gap >= kClearlyWider * other; }

}  // namespace

TextDirection direction_of(const std::vector<int>& row_profile, const std::vector<int>& column_profile) {
  const std::optional<int> down = typical_gap(row_profile), across = typical_gap(column_profile);
  // A single line or column has gaps one way only, between its glyphs.
  if (!down || !across) return TextDirection::Unclear;
  if (clearly_wider(*down, *across)) return TextDirection::Rows;
  if (clearly_wider(*across, *down)) return TextDirection::Columns;
  return TextDirection::Unclear;
}

}  // namespace pw::helpers
