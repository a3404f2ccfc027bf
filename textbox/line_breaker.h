#pragma once

// Greedy line breaking of UTF-16 text for the multi-line boxes, in time linear in the text and
// without Qt, so that it can be checked with any widths. A line ends after a line or paragraph
// separator, after the last white space that still fits, or, in a run without white space that
// does not fit, before the first grapheme cluster that does not fit (after it, if it is the
// line's first). Where clusters begin is the caller's to say. As in Qt's layout: white space at
// the end of a line hangs past the edge, white space before any text on a line is no place to
// break, a tab counts as text, and a tab that ends past the edge ends its line.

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

// White space other than the no-break spaces (U+00A0, U+2007 figure space, U+202F): a line may
// break after it.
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

inline char16_t at(std::u16string_view text, Index i) {
    return text[static_cast<std::size_t>(i)];
}

struct Geometry {
    double width = 0;       // room for text on a line, in pixels
    double tabStop = 80;    // a tab advances to the next multiple of this
    Index maxLength = 4096; // a line is cut after this many units whatever their width
};

// How far a character's ink reaches right of its advance: nothing, unless told.
struct NoOverhang {
    double operator()(char32_t /*codePoint*/) const { return 0; }
};

// The start of the line after the one that starts at `start` (text.size() for the last line).
// `advance(codePoint)` gives a character's width in pixels; `clusters.startAtOrBefore(i)` the
// start of the grapheme cluster that holds unit i, and `clusters.endAfter(i)` its end;
// `overhang(codePoint)` how far its ink reaches past its advance, which the last character on a
// line must have room for too.
template <class Advance, class Clusters, class Overhang = NoOverhang>
Index nextLineStart(std::u16string_view text, Index start, const Geometry& geometry,
                    Advance&& advance, Clusters&& clusters, Overhang&& overhang = {}) {
    const auto size = static_cast<Index>(text.size());
    const Index limit = std::min(size, start + std::max<Index>(2, geometry.maxLength));
    Index afterSpace = 0; // past the last white space on the line; 0 while there is none
    // A cut anywhere, but between clusters: before the one at i, or after it if it is the
    // line's first.
    const auto cutAt = [&](Index i) {
        if (afterSpace != 0) {
            return afterSpace;
        }
        const Index cut = clusters.startAtOrBefore(i);
        return cut > start ? cut : std::max(clusters.endAfter(i), i);
    };
    bool printed = false; // text or a tab on the line: white space after it is a break
    double x = 0;
    Index i = start;
    while (i < size) {
        const char16_t c = at(text, i);
        if (c > u' ' && c < 0x7f) {
            // Printable ASCII but the space, most of any text: one unit, text, no break after
            // it. The same steps as below, without the tests that cannot hold.
            if (i + 1 > limit && i > start) {
                return cutAt(i);
            }
            const double next = x + advance(char32_t{c});
            if (next + overhang(char32_t{c}) > geometry.width && i > start) {
                return cutAt(i);
            }
            x = next;
            printed = true;
            ++i;
            continue;
        }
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
            return cutAt(i);
        }
        if (c == u'\t' && printed && x > geometry.width) {
            return i; // the spaces before it already reach past the edge
        }
        if (breaksAfter(c)) {
            x = c == u'\t' && geometry.tabStop > 0
                    ? (static_cast<double>(static_cast<long long>(x / geometry.tabStop)) + 1) *
                          geometry.tabStop
                    : x + advance(codePoint);
            printed = printed || c == u'\t';
            if (printed) {
                afterSpace = i + 1;
            }
            ++i;
            if (c == u'\t' && x > geometry.width && i < size && at(text, i) != 0x2029) {
                return i;
            }
            continue;
        }
        const double next = x + advance(codePoint);
        if (next + overhang(codePoint) > geometry.width && i > start) {
            return cutAt(i);
        }
        x = next;
        printed = true;
        i += length;
    }
    return size;
}

// Appends to `starts` the start of every line after the one that starts at `from`, up to the end
// of the text.
template <class Advance, class Clusters, class Overhang = NoOverhang>
void breakLines(std::u16string_view text, Index from, const Geometry& geometry, Advance&& advance,
                Clusters&& clusters, std::vector<Index>& starts, Overhang&& overhang = {}) {
    const auto size = static_cast<Index>(text.size());
    Index start = from;
    while (true) {
        const Index next = nextLineStart(text, start, geometry, advance, clusters, overhang);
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
