// Whether a block of CJK text is set in rows or in columns, from the blank gaps of its ink:
// lines are set further apart than the glyphs within a line, both across and down. Pure logic
// over projection profiles.
#pragma once

#include <vector>

namespace pw::helpers {

enum class TextDirection { Unclear, Rows, Columns };

// `row_profile` holds the ink of each row of the block, `column_profile` of each column. Rows
// when the typical gap between runs of ink down the block is clearly wider than across it,
// columns the other way round; unclear when either way has a single run (one line, one column)
// or the gaps are alike.
TextDirection direction_of(const std::vector<int>& row_profile, const std::vector<int>& column_profile);

}  // namespace pw::helpers
