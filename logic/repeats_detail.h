#pragma once

#include "repeats.h"

namespace repeatsDetail {

// How a search went, for tests that must know they took the way they were written for.
struct SearchTrace {
    std::size_t mostGrowths = 0; // times the one table that grew most was doubled
};

// findRepeats with grouping tables of slotsPerTable slots (a power of two, 16 or more) instead
// of tables sized for the cache; the array of counters for every possible window has at most four
// times as many. Tests pass small tables, so that short texts take the ways of
// long ones: partitions, and tables that have to grow.
RepeatTable findRepeats(std::u32string_view text, std::size_t n, std::size_t slotsPerTable,
                        SearchTrace* trace = nullptr);
FoundRepeats search(std::u32string_view text, std::size_t n, std::size_t slotsPerTable,
                    SearchTrace* trace = nullptr);

} // namespace repeatsDetail
