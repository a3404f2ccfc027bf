#include "text_boundaries.h"

#include "line_breaker.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace boundaries {
namespace {
// Clusters are short: this much text either side of a position is enough to find their ends.
constexpr qsizetype clusterReach = 32;
// Sentences may be long; a screen reader gets at most this much either side of a position.
constexpr qsizetype sentenceReach = 4096;

bool isSeparator(QChar c) {
    return linebreak::isSeparator(c.unicode());
}

bool isRegionalIndicatorAt(const QString& text, qsizetype i) {
    // U+1F1E6..U+1F1FF, the letters that pair into flags.
    return i >= 0 && i + 1 < text.size() && text[i].unicode() == 0xD83C &&
           text[i + 1].unicode() >= 0xDDE6 && text[i + 1].unicode() <= 0xDDFF;
}

// Where a window that should reach back to `position - reach` starts: never inside a surrogate
// pair, and before a run of regional indicators, which pair off from the run's first.
qsizetype windowStart(const QString& text, qsizetype position, qsizetype reach) {
    qsizetype from = std::max<qsizetype>(0, position - reach);
    if (from > 0 && text[from].isLowSurrogate()) {
        --from;
    }
    const qsizetype farthest = std::max<qsizetype>(0, position - 8 * reach);
    if (isRegionalIndicatorAt(text, from)) {
        while (from - 2 >= farthest && isRegionalIndicatorAt(text, from - 2)) {
            from -= 2;
        }
    }
    return from;
}

// Characters below U+0300 are each a cluster of their own, but for CR LF: no need to ask.
bool plainPair(QChar before, QChar after) {
    return before.unicode() < 0x300 && after.unicode() < 0x300 &&
           !(before == QLatin1Char('\r') && after == QLatin1Char('\n'));
}

enum class CharClass { Space, Separator, Word, Other };

constexpr char16_t paragraphSeparator = 0x2029;

// As Qt's box sees words: a paragraph's end is a word of its own, a line break inside a
// paragraph (U+2028) is white space.
CharClass classOf(QChar c) {
    if (c.unicode() == paragraphSeparator) {
        return CharClass::Separator;
    }
    if (c.isSpace()) {
        return CharClass::Space;
    }
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == QLatin1Char('_')) {
        return CharClass::Word;
    }
    return CharClass::Other;
}
} // namespace

bool isGraphemeBoundary(const QString& text, qsizetype position) {
    if (position <= 0 || position >= text.size()) {
        return true;
    }
    if (plainPair(text[position - 1], text[position])) {
        return true;
    }
    const qsizetype from = windowStart(text, position, clusterReach);
    const qsizetype to = std::min(text.size(), position + clusterReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    return finder.isAtBoundary();
}

qsizetype nextGrapheme(const QString& text, qsizetype position) {
    if (position >= text.size()) {
        return text.size();
    }
    position = std::max<qsizetype>(0, position);
    if (position + 1 == text.size() ||
        (!text[position].isSurrogate() && plainPair(text[position], text[position + 1]))) {
        return position + 1;
    }
    const qsizetype from = windowStart(text, position, clusterReach);
    const qsizetype to = std::min(text.size(), position + 2 * clusterReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + next;
}

qsizetype previousGrapheme(const QString& text, qsizetype position) {
    if (position <= 0) {
        return 0;
    }
    position = std::min(position, text.size());
    if (position == 1 ||
        (!text[position - 1].isSurrogate() && plainPair(text[position - 2], text[position - 1]))) {
        return position - 1;
    }
    const qsizetype from = windowStart(text, position, 2 * clusterReach);
    const qsizetype to = std::min(text.size(), position + clusterReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + previous;
}

long long Graphemes::startAtOrBefore(long long i) const {
    return isGraphemeBoundary(text, i) ? i : previousGrapheme(text, i);
}

long long Graphemes::endAfter(long long i) const {
    return nextGrapheme(text, i);
}

qsizetype nextWordStart(const QString& text, qsizetype position) {
    const qsizetype size = text.size();
    if (position >= size) {
        return size;
    }
    const CharClass here = classOf(text[position]);
    if (here == CharClass::Separator) {
        return position + 1; // to the next paragraph's start, not past its indentation
    }
    if (here != CharClass::Space) {
        while (position < size && classOf(text[position]) == here) {
            ++position;
        }
    }
    while (position < size && classOf(text[position]) == CharClass::Space) {
        ++position;
    }
    return position;
}

qsizetype previousWordStart(const QString& text, qsizetype position) {
    position = std::min(position, text.size());
    const qsizetype from = position;
    while (position > 0 && classOf(text[position - 1]) == CharClass::Space) {
        --position;
    }
    if (position <= 0) {
        return 0;
    }
    const CharClass before = classOf(text[position - 1]);
    if (before == CharClass::Separator) {
        // Back over indentation to the paragraph's start; from there, to the end of the one
        // before.
        return position == from ? position - 1 : position;
    }
    while (position > 0 && classOf(text[position - 1]) == before) {
        --position;
    }
    return position;
}

Range wordAt(const QString& text, qsizetype position) {
    const qsizetype size = text.size();
    position = std::clamp<qsizetype>(position, 0, size);
    // As Qt's box finds the word under a position: its start from just after the position (at a
    // paragraph's start, and at its end after white space, the position itself), and its end
    // past the run that starts there, none from white space.
    const bool atStart = position == 0 || classOf(text[position - 1]) == CharClass::Separator;
    const bool atEnd = position == size || classOf(text[position]) == CharClass::Separator;
    qsizetype start = position;
    if (!atStart && !(atEnd && classOf(text[position - 1]) == CharClass::Space)) {
        start = previousWordStart(text, atEnd ? position : position + 1);
    }
    qsizetype end = start;
    const CharClass kind = end < size ? classOf(text[end]) : CharClass::Separator;
    if (kind == CharClass::Word || kind == CharClass::Other) {
        while (end < size && classOf(text[end]) == kind) {
            ++end;
        }
    }
    return {start, end};
}

Range sentenceAt(const QString& text, qsizetype position) {
    const qsizetype size = text.size();
    if (size == 0) {
        return {};
    }
    // The sentence of the unit at the position; at the end of the text, the last one.
    const qsizetype at = std::clamp<qsizetype>(position, 0, size - 1);
    qsizetype from = std::max<qsizetype>(0, at - sentenceReach);
    for (qsizetype i = at; i > from; --i) {
        if (isSeparator(text[i - 1])) {
            from = i;
            break;
        }
    }
    qsizetype to = std::min(size, at + 1 + sentenceReach);
    for (qsizetype i = at; i < to; ++i) {
        if (isSeparator(text[i])) {
            to = i + 1;
            break;
        }
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text.constData() + from, to - from);
    finder.setPosition(at - from);
    qsizetype start = at - from;
    if (!finder.isAtBoundary()) {
        start = std::max<qsizetype>(0, finder.toPreviousBoundary());
    }
    finder.setPosition(at - from);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) {
        end = to - from;
    }
    return {from + start, from + end};
}

qsizetype paragraphStart(const QString& text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    return QStringView(text).first(position).lastIndexOf(QChar(paragraphSeparator)) + 1;
}

qsizetype paragraphEnd(const QString& text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    const qsizetype found = text.indexOf(QChar(paragraphSeparator), position);
    return found < 0 ? text.size() : found;
}

} // namespace boundaries
