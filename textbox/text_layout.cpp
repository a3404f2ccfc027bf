#include "text_layout.h"

#include "text_boundaries.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace {
std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Every right-to-left letter (bidirectional class R or AL) has a unit in these ranges, those
// beyond U+FFFF their first; a few other characters do too, which only costs a paragraph's search.
unsigned mayBeRightToLeft(char16_t c) {
    // Bitwise, not short-circuit: no branch in the loop below.
    const auto in = [c](char16_t first, char16_t count) {
        return static_cast<unsigned>(static_cast<char16_t>(c - first) < count);
    };
    return in(0x0590, 0x0370) | in(0x200F, 1) | in(0xD802, 2) | in(0xD83A, 2) | in(0xFB1D, 0x03E3);
}

// Whether any unit may be one of a right-to-left letter. Looked for in blocks without a branch
// per unit, which the compiler turns into vector instructions: millions of units of left-to-right
// text, pasted, cost a few milliseconds.
bool mayHoldRightToLeft(std::u16string_view text) {
    constexpr std::size_t block = 4096;
    for (std::size_t from = 0; from < text.size(); from += block) {
        unsigned found = 0;
        for (const char16_t c : text.substr(from, block)) {
            found |= mayBeRightToLeft(c);
        }
        if (found != 0) {
            return true;
        }
    }
    return false;
}
// Lays a line out with `length` units of the layout's text. Qt counts columns by glyphs, and a
// character outside the BMP is two units but one glyph: the count is corrected until it holds.
bool cutAfter(QTextLine& line, int length) {
    int columns = length;
    for (int tries = 0; tries < 4 && columns > 0; ++tries) {
        line.setNumColumns(columns);
        if (line.textLength() == length) {
            return true;
        }
        columns -= line.textLength() - length;
    }
    return false;
}
} // namespace

TextLayout::TextLayout(const QString& text) : m_text(text) {
    setFont(m_font);
}

void TextLayout::setFont(const QFont& font) {
    m_font = font;
    m_advances.assign(0x10000, -1.0F);
    m_wideAdvances.clear();
    m_overhangs.assign(0x10000, -1.0F);
    for (char32_t c = 0; c < m_asciiAdvances.size(); ++c) {
        m_asciiAdvances[c] = static_cast<float>(advance(c));
        m_asciiOverhangs[c] = static_cast<float>(overhang(c));
    }
    m_lineHeight = std::max(1, qCeil(QFontMetricsF(m_font).height()));
    relayoutAll();
}

void TextLayout::setWidth(int width) {
    width = std::max(1, width);
    if (width != m_width) {
        const int old = std::exchange(m_width, width);
        try {
            relayoutAll();
        } catch (...) {
            m_width = old; // the lines are still those of the old width
            throw;
        }
    }
}

namespace {
// A character's width as Qt's layout gives it. The font's metrics give the width of a glyph the
// font has (a combining mark's as nothing, as the layout places it over its letter); a character
// without a glyph in any font the layout may fall back on is measured as the layout draws it
// alone: a control character or a noncharacter as nothing (the metrics would give it a missing
// glyph's box), a mark of a script without a font as the box that stands for it.
double measureAdvance(const QFont& font, char32_t codePoint) {
    const QFontMetricsF metrics(font);
    // Not QString::fromUcs4, which would take U+FEFF for a byte order mark and drop it.
    QString text;
    if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
    } else {
        text += QChar(static_cast<char16_t>(codePoint));
    }
    if (metrics.inFontUcs4(codePoint)) {
        return codePoint < 0x10000 ? metrics.horizontalAdvance(text.front())
                                   : metrics.horizontalAdvance(text);
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}
} // namespace

double TextLayout::advance(char32_t codePoint) const {
    if (codePoint < 0x10000) {
        float& width = m_advances[codePoint];
        if (width < 0) {
            width = static_cast<float>(measureAdvance(m_font, codePoint));
        }
        return width;
    }
    auto found = m_wideAdvances.constFind(codePoint);
    if (found == m_wideAdvances.constEnd()) {
        found =
            m_wideAdvances.insert(codePoint, static_cast<float>(measureAdvance(m_font, codePoint)));
    }
    return *found;
}

double TextLayout::overhang(char32_t codePoint) const {
    if (codePoint >= 0x10000) {
        return 0;
    }
    float& reach = m_overhangs[codePoint];
    if (reach < 0) {
        // A negative right bearing: the glyph reaches past its advance.
        reach = static_cast<float>(std::max<qreal>(
            0, -QFontMetricsF(m_font).rightBearing(QChar(static_cast<char16_t>(codePoint)))));
    }
    return reach;
}

linebreak::Geometry TextLayout::geometry() const {
    linebreak::Geometry geometry;
    geometry.width = m_width;
    geometry.tabStop = tabStop;
    geometry.inkReach = std::max<qreal>(0, -QFontMetricsF(m_font).minRightBearing());
    return geometry;
}

void TextLayout::textChanged(qsizetype from, qsizetype to) {
    m_paragraphFrom = m_paragraphTo = -1;
    const std::u16string_view text =
        view(m_text).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    m_mayHoldRightToLeft = m_mayHoldRightToLeft || mayHoldRightToLeft(text);
}

Qt::LayoutDirection TextLayout::direction(qsizetype line) const {
    if (!m_mayHoldRightToLeft) {
        return Qt::LeftToRight;
    }
    const qsizetype start = lineStart(line);
    const bool known =
        m_paragraphFrom >= 0 && start >= m_paragraphFrom &&
        (start <= m_paragraphTo ||
         !QStringView(m_text).mid(m_paragraphTo, start - m_paragraphTo).contains(QChar(0x2029)));
    if (!known) {
        m_paragraphFrom = start == 0 ? 0 : m_text.lastIndexOf(QChar(0x2029), start - 1) + 1;
        m_paragraphTo = start;
        m_paragraphDirection = Qt::LeftToRight;
        for (qsizetype i = m_paragraphFrom; i < m_text.size() && m_text[i] != QChar(0x2029); ++i) {
            char32_t c = m_text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < m_text.size() &&
                m_text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(m_text[i], m_text[i + 1]);
                ++i;
            }
            const QChar::Direction direction = QChar::direction(c);
            if (direction == QChar::DirL) {
                break;
            }
            if (direction == QChar::DirR || direction == QChar::DirAL) {
                m_paragraphDirection = Qt::RightToLeft;
                break;
            }
        }
    }
    m_paragraphTo = std::max(m_paragraphTo, start);
    return m_paragraphDirection;
}

void TextLayout::relayoutAll() {
    m_mayHoldRightToLeft = false;
    textChanged(0, m_text.size());
    std::vector<linebreak::Index> starts{0};
    linebreak::breakLines(view(m_text), 0, geometry(), measure(), boundaries::Graphemes{m_text},
                          starts, ink());
    m_lineStarts = std::move(starts);
}

void TextLayout::relayout(qsizetype position, qsizetype removed, qsizetype added) {
    using linebreak::Index;
    textChanged(position, position + added);
    const std::u16string_view text = view(m_text);
    const auto size = static_cast<Index>(text.size());
    // The line that holds the change, and the one before it in the same paragraph: its last
    // word may now fit on it, or no longer. When the changed line goes on with what may be a word
    // cut at the edge (it does not start after white space), and that word began the line
    // before, the line before that may now take the word.
    const auto before = [&text](Index lineStart) {
        return text[static_cast<std::size_t>(lineStart - 1)];
    };
    auto firstChanged =
        std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), Index{position}) - 1;
    if (firstChanged != m_lineStarts.begin() && !linebreak::isSeparator(before(*firstChanged))) {
        const bool cutInAWord = !linebreak::breaksAfter(before(*firstChanged));
        --firstChanged;
        if (cutInAWord && firstChanged != m_lineStarts.begin() &&
            !linebreak::isSeparator(before(*firstChanged))) {
            --firstChanged;
        }
    }
    const Index delta = added - removed;
    const Index changeEnd = position + added;
    // Old line starts past the change, compared after the shift with the new ones: from the
    // first new start they meet on, the lines are the same as before.
    auto old = std::lower_bound(firstChanged, m_lineStarts.end(), Index{position + removed});
    std::vector<Index> fresh;
    Index start = *firstChanged;
    auto resumeAt = m_lineStarts.end();
    const linebreak::Geometry lineGeometry = geometry();
    const boundaries::Graphemes clusters{m_text};
    while (true) {
        const Index next =
            linebreak::nextLineStart(text, start, lineGeometry, measure(), clusters, ink());
        if (next >= size) {
            if (next > start && linebreak::isSeparator(text[static_cast<std::size_t>(next - 1)])) {
                fresh.push_back(next);
            }
            break;
        }
        if (next >= changeEnd) {
            while (old != m_lineStarts.end() && *old + delta < next) {
                ++old;
            }
            if (old != m_lineStarts.end() && *old + delta == next) {
                resumeAt = old;
                break;
            }
        }
        fresh.push_back(next);
        start = next;
    }
    std::vector<Index> tail(resumeAt, m_lineStarts.end());
    for (Index& lineStart : tail) {
        lineStart += delta;
    }
    // Room for all lines first, so that nothing below can fail with the lines half replaced;
    // a table that shrank to a small part of its room (a long text cleared) gets a small one.
    const auto kept = static_cast<std::size_t>(firstChanged - m_lineStarts.begin()) + 1;
    const std::size_t needed = kept + fresh.size() + tail.size();
    const std::size_t room = m_lineStarts.capacity();
    if (needed > room || (room > 4096 && needed < room / 4)) {
        std::vector<Index> lines;
        lines.reserve(needed > room ? std::max(needed, 2 * room) : 2 * needed);
        lines.assign(m_lineStarts.begin(),
                     m_lineStarts.begin() + static_cast<std::ptrdiff_t>(kept));
        m_lineStarts.swap(lines);
    } else {
        m_lineStarts.resize(kept);
    }
    m_lineStarts.insert(m_lineStarts.end(), fresh.begin(), fresh.end());
    m_lineStarts.insert(m_lineStarts.end(), tail.begin(), tail.end());
}

qsizetype TextLayout::lineAt(qsizetype position) const {
    const auto found =
        std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), linebreak::Index{position});
    return std::max<qsizetype>(0, (found - m_lineStarts.begin()) - 1);
}

qsizetype TextLayout::lineEnd(qsizetype line) const {
    return line + 1 < lineCount() ? lineStart(line + 1) : m_text.size();
}

qsizetype TextLayout::lineTextEnd(qsizetype line) const {
    const qsizetype end = lineEnd(line);
    return end > lineStart(line) && linebreak::isSeparator(m_text[end - 1].unicode()) ? end - 1
                                                                                      : end;
}

bool TextLayout::mixesDirections(qsizetype from, qsizetype to) const {
    const std::u16string_view text =
        view(m_text).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    return mayHoldRightToLeft(text);
}

TextLayout::LaidOutLine TextLayout::layoutLine(QTextLayout& layout, qsizetype line,
                                               const Preedit& preedit) const {
    const qsizetype start = lineStart(line);
    const qsizetype end = lineTextEnd(line);
    const Qt::LayoutDirection lineDirection = direction(line);
    if (m_mayHoldRightToLeft) {
        // How neutral characters read depends on the nearest letters of a strong direction on
        // both sides, in the paragraph: this much of it around the line is taken as Qt would
        // take all.
        constexpr qsizetype context = 64;
        const qsizetype from = std::max(m_paragraphFrom, start - context); // from direction()
        const qsizetype limit = std::min(m_text.size(), end + context);
        qsizetype to = end;
        while (to < limit && m_text[to] != QChar(0x2029)) {
            ++to;
        }
        if (mixesDirections(from, to)) {
            LaidOutLine laidOut =
                layOut(layout, line, lineDirection, preedit, {from, start, end, to});
            if (!laidOut.line.isValid()) {
                // Qt's layout would not cut the text where the box breaks it: the line alone.
                laidOut = layOut(layout, line, lineDirection, preedit, {start, start, end, end});
            }
            laidOut.mixed = true;
            return laidOut;
        }
    }
    return layOut(layout, line, lineDirection, preedit, {start, start, end, end});
}

TextLayout::LaidOutLine TextLayout::layOut(QTextLayout& layout, qsizetype line,
                                           Qt::LayoutDirection direction, const Preedit& preedit,
                                           const Window& window) const {
    const bool around = window.from < window.start || window.to > window.end;
    layout.setText(m_text.mid(window.from, window.to - window.from));
    layout.setFont(m_font);
    QTextOption option;
    // Lines with text around them are cut where the box breaks, by their count of characters.
    option.setWrapMode(around ? QTextOption::WrapAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(tabStop);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const bool composing = !preedit.text.isEmpty() && preedit.line == line;
    if (composing) {
        layout.setPreeditArea(static_cast<int>(preedit.position - window.from), preedit.text);
        QList<QTextLayout::FormatRange> formats = preedit.formats;
        for (QTextLayout::FormatRange& range : formats) {
            range.start += static_cast<int>(preedit.position - window.from);
        }
        layout.setFormats(formats);
    }
    LaidOutLine laidOut;
    laidOut.offset = static_cast<int>(window.start - window.from);
    layout.beginLayout();
    if (!around) {
        laidOut.line = layout.createLine();
        if (laidOut.line.isValid()) {
            laidOut.line.setLineWidth(1e6);
            laidOut.line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        return laidOut;
    }
    bool cut = true; // where the box breaks
    // Lines before it, each ending where the box's do: where told, or at a line break.
    const QString& text = layout.text();
    for (int done = 0; cut && done < laidOut.offset;) {
        QTextLine before = layout.createLine();
        const int length = laidOut.offset - done;
        const int breakAt = static_cast<int>(text.indexOf(QChar(0x2028), done));
        cut =
            before.isValid() &&
            cutAfter(before, breakAt >= 0 && breakAt < done + length ? breakAt + 1 - done : length);
        before.setPosition(QPointF(0, -1e6)); // never painted
        done += before.textLength();
    }
    // The line holds its line break, as Qt's does, so that Qt finds the places around it.
    const qsizetype own = lineEnd(line) > window.end && m_text[window.end] == QChar(0x2028)
                              ? window.end + 1
                              : window.end;
    const int length = static_cast<int>(own - window.start + (composing ? preedit.text.size() : 0));
    laidOut.line = layout.createLine();
    if (cut && laidOut.line.isValid()) {
        cut = laidOut.line.textStart() == laidOut.offset && cutAfter(laidOut.line, length);
        laidOut.line.setPosition(QPointF(0, 0));
    }
    // A line that the paragraph goes on after is not the layout's last, as in Qt's: a point past
    // its end is before the white space it wraps at, or before its line break. After a line
    // break there is always a line, if only an empty one at the text's end.
    if (cut && (window.to > own || own > window.end)) {
        QTextLine after = layout.createLine();
        if (after.isValid()) {
            after.setNumColumns(static_cast<int>(window.to - own));
            after.setPosition(QPointF(0, 1e6)); // never painted
        }
    }
    layout.endLayout();
    if (!cut) {
        laidOut.line = QTextLine();
    }
    return laidOut;
}

qreal TextLayout::xInLine(const LaidOutLine& laidOut, qsizetype offset) const {
    return std::min<qreal>(laidOut.line.cursorToX(static_cast<int>(offset) + laidOut.offset),
                           m_width);
}

qsizetype TextLayout::positionInLine(qsizetype line, qreal x, const Preedit& preedit) const {
    QTextLayout layout;
    const LaidOutLine laidOut = layoutLine(layout, line, preedit);
    const qsizetype start = lineStart(line);
    const qsizetype textEnd = lineTextEnd(line);
    if (!laidOut.line.isValid()) {
        return start;
    }
    if (laidOut.mixed || direction(line) == Qt::RightToLeft ||
        (!preedit.text.isEmpty() && preedit.line == line)) {
        // Runs in both directions, or text being composed, which is in the layout and not in
        // the text: Qt's own search.
        const qsizetype at =
            laidOut.line.xToCursor(x, QTextLine::CursorBetweenCharacters) - laidOut.offset;
        // A tab that ends a left-to-right line is text in Qt's layout of the paragraph when it
        // ends within the edge (right of its middle is after it), and white space past the line
        // when it reaches past the edge (right of its start is the line's end), whatever the box's
        // layout of the line alone or cut by its count of characters takes it for.
        if (direction(line) == Qt::LeftToRight && textEnd > start &&
            m_text[textEnd - 1] == QLatin1Char('\t')) {
            const int tab = static_cast<int>(textEnd - 1 - start) + laidOut.offset;
            const qreal before = laidOut.line.cursorToX(tab);
            const qreal after = laidOut.line.cursorToX(tab + 1);
            const qsizetype end = lineEnd(line);
            const bool endsParagraph =
                line + 1 == lineCount() || m_text[end - 1].unicode() == 0x2029;
            if (after > m_width && x >= before && (endsParagraph || end == textEnd)) {
                return endsParagraph ? textEnd : textEnd - 1;
            }
            if (after <= m_width && start + at == textEnd - 1 && x >= (before + after) / 2 &&
                x < after) {
                return textEnd;
            }
        }
        // Past the end of a right-to-left line that the paragraph goes on after, Qt's layout
        // takes the place before the line's start: the end of the line above.
        // After a line break made with Shift+Enter at the line's end, as Qt's layout answers:
        // the next line's start.
        const qsizetype last =
            laidOut.mixed && lineEnd(line) > textEnd && m_text[textEnd] == QChar(0x2028)
                ? textEnd + 1
                : textEnd;
        return at < 0 && start > 0 ? boundaries::previousGrapheme(m_text, start)
                                   : std::clamp<qsizetype>(start + at, start, last);
    }
    if (x <= 0) {
        return start;
    }
    // Right of the line's width as Qt's layout counts it while breaking the paragraph.
    double textWidth = 0;
    linebreak::nextLineStart(
        view(m_text), start, geometry(), [this](char32_t c) { return advance(c); },
        boundaries::Graphemes{m_text}, [this](char32_t c) { return overhang(c); }, &textWidth);
    if (x >= textWidth) {
        const qsizetype end = lineEnd(line);
        const bool endsParagraph = line + 1 == lineCount() || m_text[end - 1].unicode() == 0x2029;
        return endsParagraph ? textEnd : end - 1;
    }
    // The nearest place between clusters, the first of two as near; but a point on a tab goes
    // before the tab, past characters drawn as nothing that share its x, as Qt's layout finds
    // it in the tab's own run. (QTextLine::xToCursor puts a point just right of a letter with a
    // combining accent at the end of its run.)
    const QString text = m_text.mid(start, textEnd - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype best = 0;
    qreal distance = x;
    while (finder.toNextBoundary() > 0) {
        const qsizetype at = finder.position();
        const qreal atX = xInLine(laidOut, at);
        const qreal d = std::abs(x - atX);
        const bool onTab =
            d == distance && x > atX && at < text.size() && text.at(at) == QLatin1Char('\t');
        if (d < distance || onTab) {
            distance = d;
            best = finder.position();
        }
    }
    return start + best;
}

qreal TextLayout::xInLine(qsizetype line, qsizetype position, const Preedit& preedit) const {
    QTextLayout layout;
    const LaidOutLine laidOut = layoutLine(layout, line, preedit);
    if (!laidOut.line.isValid()) {
        return 0;
    }
    return xInLine(laidOut, preedit.shownAt(line, position, true) - lineStart(line));
}
