#pragma once

// Greedy line breaking of UTF-16 text for the multi-line boxes, in time linear in the text and
// without Qt, so that it can be checked with any widths; the rules are those of Qt's layout (see
// nextLineStart), so that the box wraps where a QPlainTextEdit does. Where clusters begin is the
// caller's to say.

#include <algorithm>
#include <cmath>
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
    double inkReach = 0;    // the most any character's ink reaches past its advance
    Index maxLength = 4096; // a line is cut after this many units whatever their width
};

// How far a character's ink reaches right of its advance: nothing, unless told.
struct NoOverhang {
    double operator()(char32_t /*codePoint*/) const { return 0; }
};

// Where a tab at x ends: at the next multiple of the tab stop, counted as Qt's layout counts in
// 64ths of a pixel, rounding x / stop to the nearest 64th first (so a tab that starts less than
// stop / 128 before a stop goes on to the one after).
inline double tabEnd(double x, double tabStop) {
    if (tabStop <= 0) {
        return x;
    }
    const auto fixedX = static_cast<long long>(std::llround(x * 64));
    const auto fixedStop = static_cast<long long>(std::llround(tabStop * 64));
    const long long quotient = (fixedX * 64 + fixedStop / 2) / fixedStop; // in 64ths
    return static_cast<double>((quotient / 64 + 1) * fixedStop) / 64;
}

// The start of the line after the one that starts at `start` (text.size() for the last line).
// `advance(codePoint)` gives a character's width in pixels; `clusters.startAtOrBefore(i)` the
// start of the grapheme cluster that holds unit i, and `clusters.endAfter(i)` its end;
// `clusters.breakBefore(i)` whether a line may break between units i - 1 and i (after a hyphen,
// for one); `overhang(codePoint)` how far its ink reaches past its advance.
//
// As Qt's layout breaks a paragraph: words (runs up to white space or a break opportunity) go on
// a line while they fit,
// the ink of a word's last character counted only where the line is near the edge
// (geometry.inkReach); white space after a line hangs past the edge; a tab is white space that
// ends its line when it reaches past the edge; a line whose text still does not fit (its first
// word is too long, or a word before a line separator, which is not checked) is broken again
// anywhere between clusters, each checked as a word.
//
// `textWidth`, if given, gets the line's width as Qt's layout counts it (QTextLine's natural
// width): its text with the white space that fits at a paragraph's end, and the ink past the
// last character where the breaking measured it.
template <class Advance, class Clusters, class Overhang = NoOverhang>
Index nextLineStart(std::u16string_view text, Index start, const Geometry& geometry,
                    Advance&& advance, Clusters&& clusters, Overhang&& overhang = {},
                    double* textWidth = nullptr) {
    const auto size = static_cast<Index>(text.size());
    // Where the paragraph ends (U+2029 or the text's end), found on the way, so that a line
    // costs what its own characters do in a paragraph of any length.
    const auto paragraphEndsAt = [&](Index i) { return i >= size || at(text, i) == 0x2029; };
    const Index limit = std::min(size, start + std::max<Index>(2, geometry.maxLength));
    const auto codePointAt = [&](Index i, Index& length) {
        const char16_t c = at(text, i);
        length = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && at(text, i + 1) >= 0xDC00 &&
            at(text, i + 1) <= 0xDFFF) {
            length = 2;
            return static_cast<char32_t>(0x10000 + ((char32_t(c) - 0xD800) << 10) +
                                         (char32_t(at(text, i + 1)) - 0xDC00));
        }
        return static_cast<char32_t>(c);
    };
    // The ink past the advance of the character before i (a combining mark's own, not its
    // letter's: each is a glyph of its own).
    const auto inkBefore = [&](Index i) {
        if (i <= 0) {
            return 0.0;
        }
        Index last = i - 1;
        if (last > 0 && at(text, last) >= 0xDC00 && at(text, last) <= 0xDFFF &&
            at(text, last - 1) >= 0xD800 && at(text, last - 1) <= 0xDBFF) {
            --last;
        }
        Index length = 1;
        return static_cast<double>(overhang(codePointAt(last, length)));
    };
    const auto isSpace = [](char16_t c) { return breaksAfter(c) && c != 0x200B; };
    // No line breaks between two ASCII letters or digits, most of any text: no rules to ask.
    const auto asciiAlnum = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    const auto cutAtLimit = [&]() {
        const Index cut = clusters.startAtOrBefore(limit);
        return cut > start ? cut : std::max(clusters.endAfter(start), start + 1);
    };
    for (const bool anywhere : {false, true}) {
        Index lineEnd = start; // what the line holds for sure
        double lineWidth = 0;
        Index spaceLength = 0; // white space after it, then a word, both not yet on it
        double spaceWidth = 0;
        Index wordLength = 0;
        double wordWidth = 0;
        double ink = 0;
        bool inkKnown = false;
        bool lastWasSpace = true;
        // Takes what is pending onto the line, or says that it does not fit.
        const auto full = [&]() {
            if (lineEnd > start && lineWidth + wordWidth + spaceWidth + ink > geometry.width) {
                return true;
            }
            lineEnd += spaceLength + wordLength;
            lineWidth += spaceWidth + wordWidth;
            spaceLength = wordLength = 0;
            spaceWidth = wordWidth = 0;
            return false;
        };
        bool found = false;
        bool separator = false; // the line ends with a line separator, before the paragraph's end
        Index i = start;
        bool tooLong = false; // a word reaches the most units a line takes
        while (!paragraphEndsAt(i) && !found) {
            ink = 0;
            inkKnown = false;
            const char16_t c = at(text, i);
            if (i >= limit) {
                if (lineEnd > start) {
                    return lineEnd + spaceLength;
                }
                if (anywhere) {
                    return cutAtLimit();
                }
                tooLong = true; // its first word: broken anywhere, as one that does not fit
                break;
            }
            if (c == u'\t') {
                lastWasSpace = true;
                if (full()) {
                    break;
                }
                const double x = lineWidth + wordWidth + spaceWidth;
                spaceWidth += tabEnd(x, geometry.tabStop) - x;
                ++spaceLength;
                ++i;
                found = full();
            } else if (c == 0x2028) {
                // The line ends after it; white space before it hangs.
                lastWasSpace = true;
                ink = inkBefore(lineEnd + wordLength);
                lineEnd += spaceLength + wordLength + 1;
                lineWidth += wordWidth;
                spaceLength = 0;
                inkKnown = true;
                found = true;
                separator = true;
            } else if (isSpace(c)) {
                lastWasSpace = true;
                while (!paragraphEndsAt(i) && i < limit && isSpace(at(text, i)) &&
                       at(text, i) != u'\t') {
                    Index length = 1;
                    spaceWidth += advance(codePointAt(i, length));
                    spaceLength += length;
                    i += length;
                }
                if (spaceWidth > geometry.width) {
                    found = true;
                }
            } else {
                lastWasSpace = false;
                const Index wordStart = i;
                bool breakable = false;
                while (true) {
                    Index length = 1;
                    wordWidth += advance(codePointAt(i, length));
                    wordLength += length;
                    i += length;
                    if (paragraphEndsAt(i) || isSpace(at(text, i)) || at(text, i) == 0x2028 ||
                        (!(asciiAlnum(at(text, i - 1)) && asciiAlnum(at(text, i))) &&
                         clusters.breakBefore(i))) {
                        breakable = true;
                        break;
                    }
                    if (isSeparator(at(text, i))) {
                        break;
                    }
                    // Between two printable ASCII characters, most of any text, a cluster
                    // always ends; only other characters need the cluster rules.
                    const auto ascii = [](char16_t unit) { return unit >= 0x20 && unit < 0x7F; };
                    const bool clusterEnds = (ascii(at(text, i)) && ascii(at(text, i - 1))) ||
                                             clusters.startAtOrBefore(i) == i;
                    if (anywhere && clusterEnds) {
                        break;
                    }
                    // A word already too wide: no need to read on to its end (a word of
                    // millions of characters costs no more than one line's).
                    if ((!anywhere && lineWidth + spaceWidth + wordWidth > geometry.width) ||
                        (i >= limit && clusterEnds)) {
                        breakable = true;
                        break;
                    }
                }
                if (i > limit) {
                    // A cluster reaches past the most units a line takes: the line ends
                    // before it.
                    if (lineEnd > start) {
                        return lineEnd + spaceLength;
                    }
                    return cutAtLimit();
                }
                if (!anywhere && lineEnd == start && spaceWidth + wordWidth > geometry.width) {
                    tooLong = true; // its first word: broken anywhere, as Qt's layout does then
                    break;
                }
                if (breakable || anywhere) {
                    const double wasInk = ink;
                    const bool wasKnown = inkKnown;
                    if (lineWidth + wordWidth + spaceWidth + ink + geometry.inkReach >
                        geometry.width) {
                        ink = inkBefore(i);
                        inkKnown = true;
                    }
                    if (full()) {
                        ink = wasKnown ? wasInk : inkBefore(wordStart);
                        inkKnown = true;
                        found = true;
                    }
                }
            }
        }
        if (tooLong) {
            continue;
        }
        if (!found) {
            full(); // the paragraph's end
        }
        if (!inkKnown && !lastWasSpace) {
            ink = inkBefore(i);
        }
        double width = lineWidth + ink;
        if (lineEnd == start) {
            lineEnd += wordLength;
            width += wordWidth;
        }
        if (!anywhere && width > geometry.width) {
            continue;
        }
        if (textWidth != nullptr) {
            *textWidth = width;
        }
        Index next = lineEnd + spaceLength;
        if (next > limit && next - start > geometry.maxLength) {
            next = cutAtLimit();
        }
        if (!separator && next < size && at(text, next) == 0x2029) {
            return next + 1;
        }
        return std::min(size, std::max(next, start + 1));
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
