#pragma once

#include "line_breaker.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextLayout>
#include <QTextLine>

#include <array>
#include <vector>

// Text that an input method is composing, shown at a position of a line but not yet in the
// text; no line when there is none.
struct TextPreedit {
    qsizetype line = -1;
    qsizetype position = 0;
    QString text;
    // Its formats, from the text's start: they are laid out with it, as a bold part is wider.
    QList<QTextLayout::FormatRange> formats;
    int cursor = 0; // the caret's place in it

    // Where the layout of the composing line, which holds the composed text, has a place of the
    // text: after the composed text when past its position, and a caret at its position where
    // the composition puts the caret.
    qsizetype shownAt(qsizetype lineOf, qsizetype place, bool caret) const {
        if (lineOf != line || text.isEmpty() || place < position) {
            return place;
        }
        return place + (place == position && caret ? cursor : text.size());
    }
};

// A box's text broken into lines at a width, without a widget. The lines come from cached
// character widths in time linear in the text, and after an edit only the lines it touched are
// broken again; Qt lays out one line at a time, when it is painted or a position in it is needed.
// A plain-text edit lays out a whole paragraph at once, which takes seconds for the millions of
// characters a search report can hold.
class TextLayout {
public:
    // A tab advances to the next multiple of this, in pixels.
    static constexpr qreal tabStop = 80;

    using Preedit = TextPreedit;

    // The text is the document's, followed as it changes: relayout() after each change.
    explicit TextLayout(const QString& text);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Both break the whole text anew.
    void setFont(const QFont& font);
    void setWidth(int width);
    const QFont& font() const { return m_font; }
    int width() const { return m_width; }
    int lineHeight() const { return m_lineHeight; }

    void relayoutAll();
    // After `removed` units at `position` were replaced by `added` ones.
    void relayout(qsizetype position, qsizetype removed, qsizetype added);

    qsizetype lineCount() const { return static_cast<qsizetype>(m_lineStarts.size()); }
    qsizetype lineStart(qsizetype line) const {
        return static_cast<qsizetype>(m_lineStarts[static_cast<std::size_t>(line)]);
    }
    const std::vector<linebreak::Index>& lineStarts() const { return m_lineStarts; }
    qsizetype lineAt(qsizetype position) const;
    qsizetype lineEnd(qsizetype line) const;     // past its last character, separator included
    qsizetype lineTextEnd(qsizetype line) const; // before a trailing separator

    // A line's direction is its paragraph's, as in Qt's box: that of the paragraph's first
    // letter of a strong direction (Hebrew and Arabic ones right to left), left to right if none.
    Qt::LayoutDirection direction(qsizetype line) const;

    // A line laid out by Qt: its QTextLine, and where its text starts in the layout's.
    struct LaidOutLine {
        QTextLine line;
        int offset = 0;
        bool mixed = false; // with text of both directions around it
    };
    // Qt's layout of one line in its direction, its text starting at x 0. Where the paragraph
    // holds right-to-left text, the layout also holds some of the paragraph's text around the
    // line, in a line of its own above: how runs of digits, spaces and punctuation read depends
    // on the letters around them, as in Qt's layout of the whole paragraph.
    LaidOutLine layoutLine(QTextLayout& layout, qsizetype line, const Preedit& preedit = {}) const;
    // The position nearest x on a line, and the x of a position on it. As in Qt's layout, white
    // space at the end of a line that does not end its paragraph, or that does not fit, hangs
    // past the edge: right of the text is the line's end (before its last character, the space
    // or line break it goes on after, when the paragraph goes on), and a caret in that white
    // space stands at the edge.
    qsizetype positionInLine(qsizetype line, qreal x, const Preedit& preedit = {}) const;
    qreal xInLine(qsizetype line, qsizetype position, const Preedit& preedit = {}) const;
    // The same x from a line laid out by layoutLine(), `offset` units into the line.
    qreal xInLine(const LaidOutLine& laidOut, qsizetype offset) const;

    // A character's width in pixels, as the line breaking counts it, and how far its ink
    // reaches right of that.
    double advance(char32_t codePoint) const;
    double overhang(char32_t codePoint) const;
    linebreak::Geometry geometry() const;

private:
    const QString& m_text;
    QFont m_font;
    int m_width = 1;
    int m_lineHeight = 1;
    std::vector<linebreak::Index> m_lineStarts{0};
    mutable std::vector<float> m_advances; // per UTF-16 unit, < 0 until measured
    mutable QHash<char32_t, float> m_wideAdvances;
    mutable std::vector<float> m_overhangs; // per UTF-16 unit, < 0 until measured
    // Of ASCII, measured with the font: the line breaking looks them up without a call.
    std::array<float, 0x80> m_asciiAdvances{};
    std::array<float, 0x80> m_asciiOverhangs{};

    // advance() and overhang() for the line breaking, ASCII from the tables above.
    auto measure() const {
        return [this](char32_t c) { return c < 0x80 ? double{m_asciiAdvances[c]} : advance(c); };
    }
    auto ink() const {
        return [this](char32_t c) { return c < 0x80 ? double{m_asciiOverhangs[c]} : overhang(c); };
    }

    // Whether the text may hold a right-to-left letter: without one every line is left to right,
    // found without looking for its paragraph. Set by what is added, cleared by relayoutAll().
    bool m_mayHoldRightToLeft = false;
    // The last paragraph whose direction was found, so that the lines of one long paragraph do
    // not each look for its start: from its start to a line start known to be in it. Cleared by
    // every change of the text.
    mutable qsizetype m_paragraphFrom = -1;
    mutable qsizetype m_paragraphTo = -1;
    mutable Qt::LayoutDirection m_paragraphDirection = Qt::LeftToRight;
    void textChanged(qsizetype from, qsizetype to);

    // Text of a line's paragraph around it: from `from` to `to`, the line from `start` to `end`.
    struct Window {
        qsizetype from;
        qsizetype start;
        qsizetype end;
        qsizetype to;
    };
    // layoutLine() with the text around the line that it chose; no line where Qt's layout did not
    // cut that text where the box breaks it.
    LaidOutLine layOut(QTextLayout& layout, qsizetype line, Qt::LayoutDirection direction,
                       const Preedit& preedit, const Window& window) const;
    // Whether a line's text or the text around it that layoutLine() takes may read right to left.
    bool mixesDirections(qsizetype from, qsizetype to) const;
};
