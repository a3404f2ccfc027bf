#pragma once

#include <cstddef>
#include <memory>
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

// What findRepeats finds, kept as compact as the search leaves it: the positions of all entries in
// one array of 32-bit numbers, where a RepeatTable gives each entry a vector of 64-bit ones. The
// window's Search writes its report from this, in less than half the memory on a long text. It
// refers to the text, which must outlive it.
class FoundRepeats {
public:
    FoundRepeats(std::u32string_view text, std::size_t n);
    FoundRepeats(FoundRepeats&&) noexcept;
    FoundRepeats& operator=(FoundRepeats&&) noexcept;
    ~FoundRepeats();

    bool empty() const;
    RepeatTable table() const;
    // The report of table(), as reportLength() and writeReport() below give it.
    template <typename Char> std::size_t reportLength() const;
    template <typename Char> void writeReport(Char* out) const;

    struct Result; // the search's own
    explicit FoundRepeats(std::unique_ptr<Result> result);

private:
    std::unique_ptr<Result> m_result;
};

// The report as the window shows it: for each entry its sequence, then " - " and each position,
// then "  ;  ". An empty table gives an empty report. In UTF-16, as the boxes keep text; a value
// that is no Unicode character (a surrogate, or past U+10FFFF) is written as U+FFFD, as a box
// shows it.
std::u16string formatRepeats(const RepeatTable& table);

// The same report in units of Char: UTF-16 (char16_t) as formatRepeats writes it, or code points
// as they are (char32_t). Its length is known from the table before a unit is written, so that a
// report of millions of characters is written once, into room of exactly that length.
template <typename Char> std::size_t reportLength(const RepeatTable& table);
template <typename Char> void writeReport(const RepeatTable& table, Char* out);
