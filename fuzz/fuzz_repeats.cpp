// findRepeats and formatRepeats on arbitrary texts and lengths. Short texts are compared with the
// pairwise reference search; every text is checked against what a report must be: each entry a
// sequence found at all of its positions and nowhere else, entries in order of first occurrence;
// and the search with small tables must give the same table.

#include "fuzz_support.h"
#include "reference.h"
#include "repeats.h"
#include "repeats_detail.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

// The pairwise reference is quadratic, and with the sanitizers texts of 200 characters would
// take three times the runs of 100; longer texts get the checks that need no reference, which
// pin the table down just as well.
constexpr std::size_t kReferenceLimit = 100;

// Characters that tend to break text code: line breaks, a combining mark, surrogates, the last
// code point, values no code point has. Few enough that random texts repeat a lot.
constexpr std::array<char32_t, 16> kTrickyAlphabet = {
    U'A',  U'B',   U'a',   U'\r',  U'\n',   U' ',     U'\0',    0xE1,
    0x301, 0xD800, 0xDFFF, 0xFFFF, 0x1F600, 0x10FFFF, 0x1FFFFF, 0xFFFFFFFF};

// First byte: n. Second byte: how the rest becomes characters.
std::u32string decodeText(ByteReader& in) {
    const std::uint8_t mode = in.byte() % 5;
    std::u32string text;
    while (!in.empty()) {
        switch (mode) {
        case 0: // two letters: long runs of repeats
            text += (in.byte() & 1) ? U'B' : U'A';
            break;
        case 1:
            text += kTrickyAlphabet[in.byte() % kTrickyAlphabet.size()];
            break;
        case 2: // Latin-1, the letters and controls included
            text += static_cast<char32_t>(in.byte());
            break;
        case 3:
            text += in.codePoint21();
            break;
        default:
            text += in.codeUnit32();
            break;
        }
    }
    return text;
}

std::string context(std::u32string_view text, std::size_t n) {
    return "text " + describe(text) + ", n = " + std::to_string(n);
}

// The entries are distinct sequences, each listed at every one of its occurrences, the ones
// with two or more occurrences together cover all windows that repeat, and they come in the
// order of their first occurrence. That pins the table down completely.
void checkTable(std::u32string_view text, std::size_t n, const RepeatTable& table) {
    if (n == 0 || n > text.size()) {
        if (!table.empty()) {
            fail("entries where no window fits: " + context(text, n));
        }
        return;
    }
    const std::size_t windows = text.size() - n + 1;
    std::map<std::u32string_view, std::size_t> occurrences;
    for (std::size_t p = 0; p < windows; ++p) {
        ++occurrences[text.substr(p, n)];
    }
    std::size_t repeatedWindows = 0;
    for (const auto& [window, count] : occurrences) {
        repeatedWindows += count >= 2 ? count : 0;
    }

    std::set<std::u32string_view> sequences;
    std::size_t listedPositions = 0;
    std::size_t previousFirst = 0;
    for (const RepeatEntry& entry : table) {
        const std::u32string_view sequence = entry.sequence;
        if (sequence.size() != n) {
            fail("sequence of the wrong length " + describe(sequence) + ": " + context(text, n));
        }
        if (!sequences.insert(sequence).second) {
            fail("sequence listed twice " + describe(sequence) + ": " + context(text, n));
        }
        if (entry.positions.size() < 2) {
            fail("entry with fewer than two positions: " + context(text, n));
        }
        if (entry.positions.front() <= previousFirst) {
            fail("entries not in order of first occurrence: " + context(text, n));
        }
        previousFirst = entry.positions.front();
        std::size_t previous = 0;
        for (std::size_t p : entry.positions) {
            if (p <= previous || p > windows) {
                fail("position " + std::to_string(p) +
                     " out of order or range: " + context(text, n));
            }
            if (text.substr(p - 1, n) != sequence) {
                fail("sequence " + describe(sequence) + " not at position " + std::to_string(p) +
                     ": " + context(text, n));
            }
            previous = p;
        }
        if (entry.positions.size() != occurrences[sequence]) {
            fail("sequence " + describe(sequence) + " listed at " +
                 std::to_string(entry.positions.size()) + " of its " +
                 std::to_string(occurrences[sequence]) + " positions: " + context(text, n));
        }
        listedPositions += entry.positions.size();
    }
    if (listedPositions != repeatedWindows) {
        fail("a repeated sequence is missing: " + context(text, n));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::size_t n = in.byte();
    const std::u32string text = decodeText(in);

    const RepeatTable table = findRepeats(text, n);
    checkTable(text, n, table);
    // Tables of 16 slots take the ways of long texts on short ones: partitions, tables that grow.
    if (repeatsDetail::findRepeats(text, n, 16) != table) {
        fail("findRepeats with small tables differs: " + context(text, n));
    }
    const std::u16string report = formatRepeats(table);
    if (report != referenceReport<char16_t>(table)) {
        fail("formatRepeats differs from the plain report: " + context(text, n) + "\n  got " +
             describe(report) + "\n  expected " + describe(referenceReport<char16_t>(table)));
    }
    // The report as Search writes it, from what the search found without a table in between:
    // in UTF-16 into a box's room, in code points into a field.
    const FoundRepeats found(text, n);
    if (found.table() != table || repeatsDetail::search(text, n, 16).table() != table) {
        fail("what was found, kept compact, differs from the table: " + context(text, n));
    }
    std::u16string room16(found.reportLength<char16_t>(), u'?');
    found.writeReport(room16.data());
    if (room16 != report) {
        fail("the report of what was found differs from the table's: " + context(text, n) +
             "\n  got " + describe(room16) + "\n  expected " + describe(report));
    }
    std::u32string room32(found.reportLength<char32_t>(), U'?');
    found.writeReport(room32.data());
    if (room32 != referenceReport(table)) {
        fail("the report in code points differs from the plain report: " + context(text, n) +
             "\n  got " + describe(room32) + "\n  expected " + describe(referenceReport(table)));
    }

    if (text.size() <= kReferenceLimit) {
        const RepeatTable expected = referenceRepeats(text, n);
        if (table != expected) {
            fail("findRepeats differs from the pairwise search: " + context(text, n) + "\n  got " +
                 describe(report) + "\n  expected " + describe(formatRepeats(expected)));
        }
        if (report != formatRepeats(expected)) {
            fail("reports differ: " + context(text, n));
        }
    }
    return 0;
}
