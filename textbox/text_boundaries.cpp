#include "text_boundaries.h"

#include "line_breaker.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace boundaries {
namespace {
// Clusters are short: this much text either side of a position is enough to find their ends.
constexpr qsizetype clusterReach = 32;
// A unit that screen readers read (a run, a sentence, a paragraph) is looked for this far either
// side of a position and no farther; one longer than this comes in pieces that start at
// multiples of `pieceLength`, moved to the next cluster boundary. Every position inside the unit
// finds the same pieces: a screen reader walking by units meets each piece once.
constexpr qsizetype unitReach = 8192;
constexpr qsizetype pieceLength = 4096;
static_assert(2 * pieceLength <= unitReach);
// How far a scan goes to tell a unit of `unitReach` units from a longer one.
constexpr qsizetype unitLook = unitReach + 1;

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

// How much text the line breaker's opportunities are found in at once.
constexpr qsizetype breakWindow = 512;

// Hangul syllables and jamo (conjoining, compatibility, extended).
bool isHangul(char16_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF);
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

// White space and separators make one run between words.
CharClass runClassOf(QChar c) {
    const CharClass kind = classOf(c);
    return kind == CharClass::Separator ? CharClass::Space : kind;
}

// The piece of a unit that holds `inside`; `start` and `end` are the unit's, or -1 where they
// lie beyond the reach.
Range pieceOf(const QString& text, qsizetype start, qsizetype end, qsizetype inside) {
    if (start >= 0 && end >= 0 && end - start <= unitReach) {
        return {start, end};
    }
    const auto cut = [&](qsizetype k) {
        const qsizetype at = std::min(k * pieceLength, text.size());
        return isGraphemeBoundary(text, at) ? at : nextGrapheme(text, at);
    };
    qsizetype k = inside / pieceLength;
    if (cut(k) > inside) {
        --k;
    }
    return {std::max(start, cut(k)), end < 0 ? cut(k + 1) : std::min(end, cut(k + 1))};
}

// Where the last separator before `position` ends (0 at the text's start), or -1 beyond reach.
qsizetype paragraphStartNear(const QString& text, qsizetype position) {
    const qsizetype limit = std::max<qsizetype>(0, position - unitLook);
    for (qsizetype i = position; i > limit; --i) {
        if (isSeparator(text[i - 1])) {
            return i;
        }
    }
    return limit == 0 ? 0 : -1;
}

// The first separator at or after `position` (the text's size if none), or -1 beyond reach.
qsizetype paragraphEndNear(const QString& text, qsizetype position) {
    const qsizetype limit = std::min(text.size(), position + unitLook);
    for (qsizetype i = position; i < limit; ++i) {
        if (isSeparator(text[i])) {
            return i;
        }
    }
    return limit == text.size() ? limit : -1;
}

// For units inside a paragraph: the position of the unit that ends where `position` is a
// separator or the text's end, or -1 when the paragraph there is empty.
qsizetype insideParagraph(const QString& text, qsizetype position) {
    if (position < text.size() && !isSeparator(text[position])) {
        return position;
    }
    return position == 0 || isSeparator(text[position - 1]) ? -1 : position - 1;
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
    return isGraphemeBoundary(m_text, i) ? i : previousGrapheme(m_text, i);
}

long long Graphemes::endAfter(long long i) const {
    return nextGrapheme(m_text, i);
}

bool Graphemes::breakBefore(long long i) const {
    const qsizetype size = m_text.size();
    if (i <= 0 || i >= size) {
        return true;
    }
    if (i < m_trustFrom || i >= m_trustTo) {
        // The rules look a few characters back and ahead; a window's first and last
        // `clusterReach` units lack that context, so only its middle is kept. Qt's box lays out
        // each paragraph alone: the window stays inside the one that holds i.
        qsizetype from = windowStart(m_text, i, clusterReach);
        for (qsizetype k = i - 1; k >= from; --k) {
            if (m_text[k].unicode() == paragraphSeparator) {
                from = k + 1;
                break;
            }
        }
        qsizetype to = std::min(size, i + breakWindow);
        bool paragraphEnds = to == size;
        for (qsizetype k = i; k < to; ++k) {
            if (m_text[k].unicode() == paragraphSeparator) {
                to = k;
                paragraphEnds = true;
                break;
            }
        }
        QString window = m_text.mid(from, to - from);
        // Qt's layout treats Hangul as letters, which break only at white space, as Korean
        // writes words; its finder, without that tailoring, would break between syllables.
        for (QChar& c : window) {
            if (isHangul(c.unicode())) {
                c = QLatin1Char('a');
            }
        }
        m_breaks.assign(static_cast<std::size_t>(to - from + 1), false);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, window);
        for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
            m_breaks[static_cast<std::size_t>(at)] = true;
        }
        m_from = from;
        m_trustFrom = i;
        m_trustTo = paragraphEnds ? to + 1 : to - clusterReach;
    }
    return m_breaks[static_cast<std::size_t>(i - m_from)];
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

Range runAt(const QString& text, qsizetype position) {
    const CharClass kind = runClassOf(text[position]);
    qsizetype start = position;
    const qsizetype back = std::max<qsizetype>(0, position - unitLook);
    while (start > back && runClassOf(text[start - 1]) == kind) {
        --start;
    }
    qsizetype end = position + 1;
    const qsizetype forward = std::min(text.size(), position + unitLook);
    while (end < forward && runClassOf(text[end]) == kind) {
        ++end;
    }
    if (start == back && back > 0 && runClassOf(text[back - 1]) == kind) {
        start = -1;
    }
    if (end == forward && forward < text.size() && runClassOf(text[forward]) == kind) {
        end = -1;
    }
    return pieceOf(text, start, end, position);
}

bool isWhiteSpaceRun(const QString& text, const Range& run) {
    return run.end > run.start && runClassOf(text[run.start]) == CharClass::Space;
}

Range sentenceAt(const QString& text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    const qsizetype inside = insideParagraph(text, position);
    if (inside < 0) {
        return {position, position};
    }
    const qsizetype paragraphFrom = paragraphStartNear(text, inside);
    const qsizetype paragraphTo = paragraphEndNear(text, inside);
    const qsizetype from = paragraphFrom >= 0 ? paragraphFrom : inside - unitLook;
    const qsizetype to = paragraphTo >= 0 ? paragraphTo : inside + unitLook;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text.constData() + from, to - from);
    finder.setPosition(inside - from);
    qsizetype start = finder.isAtBoundary() ? inside - from : finder.toPreviousBoundary();
    start = start <= 0 && paragraphFrom < 0 ? -1 : from + std::max<qsizetype>(0, start);
    finder.setPosition(inside - from);
    qsizetype end = finder.toNextBoundary();
    end = end < 0 || from + end >= to ? (paragraphTo < 0 ? -1 : to) : from + end;
    return pieceOf(text, start, end, inside);
}

Range paragraphAt(const QString& text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    const qsizetype inside = insideParagraph(text, position);
    if (inside < 0) {
        return {position, position};
    }
    return pieceOf(text, paragraphStartNear(text, inside), paragraphEndNear(text, inside), inside);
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
