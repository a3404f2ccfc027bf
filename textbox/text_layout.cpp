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

void TextLayout::relayoutAll() {
    std::vector<linebreak::Index> starts{0};
    linebreak::breakLines(view(m_text), 0, geometry(), measure(), boundaries::Graphemes{m_text},
                          starts, ink());
    m_lineStarts = std::move(starts);
}

void TextLayout::relayout(qsizetype position, qsizetype removed, qsizetype added) {
    using linebreak::Index;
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

void TextLayout::layoutLine(QTextLayout& layout, qsizetype line, const Preedit& preedit) const {
    const qsizetype start = lineStart(line);
    layout.setText(m_text.mid(start, lineTextEnd(line) - start));
    layout.setFont(m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (!preedit.text.isEmpty() && preedit.line == line) {
        layout.setPreeditArea(static_cast<int>(preedit.position - start), preedit.text);
    }
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid()) {
        textLine.setLineWidth(1e6);
        textLine.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

qsizetype TextLayout::hangingFrom(qsizetype line, const QTextLine& textLine) const {
    const qsizetype start = lineStart(line);
    const qsizetype end = lineEnd(line);
    const qsizetype textEnd = lineTextEnd(line);
    const bool endsParagraph =
        line + 1 == lineCount() || (end > start && m_text[end - 1].unicode() == 0x2029);
    // The last line of a paragraph keeps white space that fits.
    if (endsParagraph && textLine.cursorToX(static_cast<int>(textEnd - start)) <= m_width) {
        return textEnd;
    }
    qsizetype hangs = textEnd;
    if (hangs > start && m_text[hangs - 1] == QLatin1Char('\t')) {
        // A tab hangs when it ended the line by reaching past the edge.
        return textLine.cursorToX(static_cast<int>(hangs - start)) > m_width ? hangs - 1 : hangs;
    }
    while (hangs > start && m_text[hangs - 1] != QLatin1Char('\t') &&
           linebreak::breaksAfter(m_text[hangs - 1].unicode())) {
        --hangs;
    }
    return hangs;
}

qreal TextLayout::xInLine(const QTextLine& textLine, qsizetype offset) const {
    return std::min<qreal>(textLine.cursorToX(static_cast<int>(offset)), m_width);
}

qsizetype TextLayout::positionInLine(qsizetype line, qreal x, const Preedit& preedit) const {
    QTextLayout layout;
    layoutLine(layout, line, preedit);
    const qsizetype start = lineStart(line);
    const qsizetype textEnd = lineTextEnd(line);
    if (layout.lineCount() == 0 || x <= 0) {
        return start;
    }
    const QTextLine textLine = layout.lineAt(0);
    if (!preedit.text.isEmpty() && preedit.line == line) {
        // Text being composed is in the layout, not in the text: Qt's own search.
        return std::clamp<qsizetype>(
            start + textLine.xToCursor(x, QTextLine::CursorBetweenCharacters), start, textEnd);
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
    // The nearest place between clusters, the first of two as near. (QTextLine::xToCursor puts
    // a point just right of a letter with a combining accent at the end of its run.)
    const QString text = m_text.mid(start, textEnd - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype best = 0;
    qreal distance = x;
    while (finder.toNextBoundary() > 0) {
        const qreal d = std::abs(x - xInLine(textLine, finder.position()));
        if (d < distance) {
            distance = d;
            best = finder.position();
        }
    }
    return start + best;
}

qreal TextLayout::xInLine(qsizetype line, qsizetype position, const Preedit& preedit) const {
    QTextLayout layout;
    layoutLine(layout, line, preedit);
    if (layout.lineCount() == 0) {
        return 0;
    }
    return xInLine(layout.lineAt(0), position - lineStart(line));
}
