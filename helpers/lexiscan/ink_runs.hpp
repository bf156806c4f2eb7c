// Runs of ink along one axis of a text block: the columns of a vertical block across its width,
// the lines of a horizontal one down its height. Pure logic over a projection profile.
#pragma once

#include <optional>
#include <vector>

namespace pw::helpers {

struct Span {
  int begin = 0;  // first index with ink
  int end = 0;    // one past the last
  int length() const { return end - begin; }
  bool operator==(const Span&) const = default;
};

// The runs of non-zero counts in `profile`; runs parted by fewer than `min_gap` empty places
// are one run (the gap inside a glyph, or between the strokes of a kana).
std::vector<Span> ink_runs(const std::vector<int>& profile, int min_gap);

// The runs as columns of text: runs much narrower than the widest (a stray mark, ruby text
// beside a column) are joined to the nearer neighbour instead of standing alone.
std::vector<Span> column_runs(const std::vector<int>& profile, int min_gap);

// The runs with each one wider than `widest` cut at its emptiest place in its middle third,
// again until none is: two columns joined by specks between them (hatching between their
// halos) come apart.
std::vector<Span> split_wide_runs(std::vector<Span> runs, const std::vector<int>& profile, int widest);

// The runs wider than `wide` cut at their emptiest place in their middle third where it counts
// under `share` of the median count on either side, again until none is: two columns close side
// by side (the halo between them barely wider than its specks) under the width of two. Faint
// texture beside a column is no column and stays (see cut_texture_beside_columns).
std::vector<Span> split_parted_runs(std::vector<Span> runs, const std::vector<int>& profile, int wide, double share);

// The runs with texture beside a column cut off: a run much wider than a column of its block
// (`column` wide) is cut where a strip at one end, under half a column wide, is parted from the
// rest by a place much emptier than the run (the halo between the glyphs and the texture).
std::vector<Span> cut_texture_beside_columns(std::vector<Span> runs, const std::vector<int>& profile, int column);

// The profile with its faint places emptied, so that texture left between and beside haloed
// columns (bits of hatching, merged screentone dots) parts the columns instead of joining them:
// within each run (parted by `min_gap` empty places) a count under `share` of the run's strong
// count (its 90th percentile) is set to 0. Each run is judged on its own, so a short column
// beside a long one keeps its ink.
std::vector<int> without_faint_ink(std::vector<int> profile, int min_gap, double share);

// The runs each widened over up to `reach` places of ink on either side, short of its
// neighbours: the faint edges of a column's glyphs that without_faint_ink emptied.
std::vector<Span> widened_over_ink(std::vector<Span> runs, const std::vector<int>& profile, int reach);

// The one place where a line of text in rows lies among texture left around it (bits of hatching
// beside a haloed line): the longest run of places counting at least `share` of the profile's
// strong count (its 90th percentile over places with ink), the middle of the line's letters.
// None when another such run is at least half as long (two lines) or no place has ink.
std::optional<Span> lone_line_core(const std::vector<int>& profile, double share);

}  // namespace pw::helpers
