#pragma once

#include "repeats.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

// The search done the slow, obvious way: every pair of start positions is compared, and each
// match either extends the record of its sequence or starts a new one. Quadratic; for checking
// the fast search on small texts only.
inline RepeatTable referenceRepeats(std::u32string_view text, std::size_t n) {
    RepeatTable table;
    if (n == 0 || n > text.size()) {
        return table;
    }
    const std::size_t last = text.size() - n + 1;
    const auto contains = [](const RepeatEntry& e, std::size_t p) {
        return std::find(e.positions.begin(), e.positions.end(), p) != e.positions.end();
    };
    for (std::size_t i = 1; i <= last; ++i) {
        const std::u32string_view s = text.substr(i - 1, n);
        for (std::size_t j = 1; j <= last; ++j) {
            if (j == i || text.substr(j - 1, n) != s) {
                continue;
            }
            bool found = false;
            for (RepeatEntry& e : table) {
                if (e.sequence != s) {
                    continue;
                }
                if (!contains(e, i)) {
                    e.positions.push_back(i);
                }
                if (!contains(e, j)) {
                    e.positions.push_back(j);
                }
                found = true;
            }
            if (!found) {
                table.push_back(RepeatEntry{std::u32string(s), {i, j}});
            }
        }
    }
    return table;
}

// The report written straight from its definition: each sequence, then " - " and each of its
// positions, then "  ;  ". In code points (char32_t) as they are, or in UTF-16 (char16_t) as the
// boxes show it: a value that is no Unicode character becomes U+FFFD.
template <typename Char = char32_t>
std::basic_string<Char> referenceReport(const RepeatTable& table) {
    std::u32string report;
    for (const RepeatEntry& entry : table) {
        report += entry.sequence;
        for (std::size_t p : entry.positions) {
            report += U" - ";
            for (char digit : std::to_string(p)) {
                report += static_cast<char32_t>(digit);
            }
        }
        report += U"  ;  ";
    }
    if constexpr (std::is_same_v<Char, char32_t>) {
        return report;
    } else {
        std::u16string utf16;
        for (char32_t c : report) {
            if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
                utf16 += u'\uFFFD';
            } else if (c >= 0x10000) {
                utf16 += static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
                utf16 += static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
            } else {
                utf16 += static_cast<char16_t>(c);
            }
        }
        return utf16;
    }
}
