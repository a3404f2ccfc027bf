#pragma once

// Greedy line breaking of UTF-16 text for the multi-line boxes, in time linear in the text and
// without Qt, so that it can be checked with any widths. A line ends after a line or paragraph
// separator, after the last white space that still fits, or, in a run without white space that
// does not fit, before the first character that does not fit (never inside a surrogate pair or
// before a combining mark, unless the line would be empty). White space at the end of a line
// hangs past the edge, as in Qt's layout.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace linebreak {

// Positions in UTF-16 units.
using Index = long long;

inline bool isSeparator(char16_t c) {
    return c == 0x2029 || c == 0x2028;
}

// White space other than the no-break spaces: a line may break after it.
inline bool breaksAfter(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case 0x000B:
    case 0x000C:
    case 0x0085:
    case 0x1680:
    case 0x200B: // zero-width space: a break opportunity only
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A);
    }
}

// Whether c belongs to the character before it: the second half of a surrogate pair, a
// combining mark, a variation selector or a zero-width joiner. Close enough to grapheme
// clusters for choosing where to wrap.
inline bool continuesCluster(char16_t c) {
    return (c >= 0xDC00 && c <= 0xDFFF) || (c >= 0x0300 && c <= 0x036F) ||
           (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D;
}

inline char16_t at(std::u16string_view text, Index i) {
    return text[static_cast<std::size_t>(i)];
}

struct Geometry {
    double width = 0;       // room for text on a line, in pixels
    double tabStop = 80;    // a tab advances to the next multiple of this
    Index maxLength = 4096; // a line is cut after this many units whatever their width
};

// The start of the line after the one that starts at `start` (text.size() for the last line).
// `advance(codePoint)` gives a character's width in pixels.
template <class Advance>
Index nextLineStart(std::u16string_view text, Index start, const Geometry& geometry,
                    Advance&& advance) {
    const auto size = static_cast<Index>(text.size());
    const Index limit = std::min(size, start + std::max<Index>(2, geometry.maxLength));
    Index afterSpace = 0; // past the last white space on the line; 0 while there is none
    double x = 0;
    Index i = start;
    while (i < size) {
        const char16_t c = at(text, i);
        if (isSeparator(c)) {
            return i + 1;
        }
        Index length = 1;
        char32_t codePoint = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && at(text, i + 1) >= 0xDC00 &&
            at(text, i + 1) <= 0xDFFF) {
            length = 2;
            codePoint =
                0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(at(text, i + 1)) - 0xDC00);
        }
        if (i + length > limit && i > start) {
            return afterSpace != 0 ? afterSpace : i;
        }
        if (breaksAfter(c)) {
            x = c == u'\t' && geometry.tabStop > 0
                    ? (static_cast<double>(static_cast<long long>(x / geometry.tabStop)) + 1) *
                          geometry.tabStop
                    : x + advance(codePoint);
            afterSpace = i + 1;
            ++i;
            continue;
        }
        const double next = x + advance(codePoint);
        if (next > geometry.width && i > start) {
            if (afterSpace != 0) {
                return afterSpace;
            }
            // Anywhere, but at the start of a character: back over marks that belong to the
            // previous one, or forward past them if they reach back to the line's start.
            Index cut = i;
            while (cut > start && continuesCluster(at(text, cut))) {
                --cut;
            }
            if (cut == start) {
                cut = i;
                while (cut < size && continuesCluster(at(text, cut))) {
                    ++cut;
                }
            }
            return cut;
        }
        x = next;
        i += length;
    }
    return size;
}

// Appends to `starts` the start of every line after the one that starts at `from`, up to the end
// of the text.
template <class Advance>
void breakLines(std::u16string_view text, Index from, const Geometry& geometry, Advance&& advance,
                std::vector<Index>& starts) {
    const auto size = static_cast<Index>(text.size());
    Index start = from;
    while (true) {
        const Index next = nextLineStart(text, start, geometry, advance);
        if (next >= size) {
            // A text that ends with a separator has an empty last line after it.
            if (next > start && isSeparator(at(text, next - 1))) {
                starts.push_back(next);
            }
            return;
        }
        starts.push_back(next);
        start = next;
    }
}

} // namespace linebreak
