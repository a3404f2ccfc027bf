#pragma once

#include "repeats.h"

namespace repeatsDetail {

// findRepeats with grouping tables of slotsPerTable slots (a power of two, 16 or more) instead
// of tables sized for the cache. Tests pass small tables, so that short texts take the ways of
// long ones: partitions, and tables that have to grow.
RepeatTable findRepeats(std::u32string_view text, std::size_t n, std::size_t slotsPerTable);

} // namespace repeatsDetail
