#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One character sequence that occurs more than once, with the 1-based positions of all its
// occurrences in ascending order.
struct RepeatEntry {
    std::u32string sequence;
    std::vector<std::size_t> positions;

    std::size_t count() const { return positions.size(); }
    bool operator==(const RepeatEntry&) const = default;
};

// Entries in the order of each sequence's first occurrence.
using RepeatTable = std::vector<RepeatEntry>;

// Every sequence of n consecutive characters that occurs at two or more positions of text,
// overlapping occurrences included, compared exactly code point by code point. Runs in time
// linear in the text (times n only where windows are equal, to confirm the match). n == 0 or
// n > text.size() finds nothing.
RepeatTable findRepeats(std::u32string_view text, std::size_t n);

// The report as the window shows it: for each entry its sequence, then " - " and each position,
// then "  ;  ". An empty table gives an empty report.
std::u32string formatRepeats(const RepeatTable& table);
