#include "text_box.h"

#include "text_box_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <new>

namespace {
constexpr int margin = 4; // around the text, as in a QPlainTextEdit

QString shortcutText(QKeySequence::StandardKey key) {
    if (!QGuiApplication::styleHints()->showShortcutsInContextMenus()) {
        return {};
    }
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? QString()
                              : QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
}
// Events by which the user acts on the text; a failure in any other (a shortcut's check, a
// repaint) changes nothing and is no news to the user.
bool isUserAction(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// How many characters at the end of a laid out line Qt takes for white space past its text
// (spaces and tabs; a line break is the line's own).
int trailingSpaces(const QTextLine& line, const QString& text) {
    const int start = line.textStart();
    const int end = start + line.textLength();
    int spaces = 0;
    while (end - spaces > start) {
        const QChar c = text[end - spaces - 1];
        if (!c.isSpace() || c == QChar(0x2028) || c.decompositionTag() == QChar::NoBreak) {
            break;
        }
        ++spaces;
    }
    return spaces;
}

// What QTextLayout::draw() fills for a range on a line: the line's text where the range goes
// over the whole line, else each run of the range's characters as they show, adjoining runs
// joined, each from a whole pixel; after the layout's last line, a quarter line more for the
// break when the range goes on past it.
QPainterPath rangeRegion(const QTextLine& line, bool last, const QString& text,
                         const QPointF& origin, const QTextLayout::FormatRange& range,
                         const QRectF& clip, bool rightToLeft, const QFontMetricsF& metrics) {
    QPainterPath region;
    region.setFillRule(Qt::WindingFill);
    const int from = line.textStart();
    const int spaces = trailingSpaces(line, text);
    const int length = line.textLength() - spaces;
    const int extent = length + (last ? 1 : 0);
    const int rangeEnd = range.start + range.length;
    if (from > rangeEnd || from + extent <= range.start) {
        return region;
    }
    QRectF lineRect = line.naturalTextRect().translated(origin);
    if (rightToLeft && spaces > 0) {
        // White space past a right-to-left line's text shows at its left.
        lineRect.adjust(0, 0, metrics.horizontalAdvance(text.mid(from + length, spaces)), 0);
    }
    const QRectF bounds = lineRect & clip;
    const bool endsInLine = rangeEnd < from + extent;
    if (length > 0 && (from <= range.start || endsInLine)) {
        const int first = std::max(range.start, from);
        const int end = std::min(rangeEnd, from + length);
        std::vector<std::pair<qreal, qreal>> runs; // from x to x
        if (end > first) {
            for (const QGlyphRun& run : line.glyphRuns(first, end - first)) {
                const QRectF rect = run.boundingRect();
                runs.emplace_back(rect.left(), rect.right());
            }
        }
        for (int i = first; i < end; ++i) {
            if (text[i] == QLatin1Char('\t')) { // no glyphs: the tab's own width
                const qreal a = line.cursorToX(i);
                const qreal b = line.cursorToX(i + 1);
                runs.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
        std::sort(runs.begin(), runs.end());
        runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
        const auto add = [&](qreal left, qreal right) {
            if (right > left) {
                QRectF rect = bounds & QRectF(origin.x() + left, origin.y() + line.y(),
                                              right - left, line.height());
                region.addRect(rect.toAlignedRect());
            }
        };
        qreal left = 0;
        qreal right = 0;
        for (const auto& [a, b] : runs) {
            if (a == right && right > left) {
                right = b;
                continue;
            }
            add(left, right);
            left = a;
            right = b;
        }
        add(left, right);
    } else {
        region.addRect(bounds);
    }
    if (!endsInLine && last) {
        region.addRect(
            QRectF(lineRect.right(), lineRect.top(), lineRect.height() / 4, lineRect.height()) &
            clip);
    }
    return region;
}

// One line of a layout painted as QTextLayout::draw() paints it, with its ranges' formats,
// and nothing of the layout's other lines (which draw() paints the last of above its clip).
void drawLine(QPainter& painter, const QTextLayout& layout, const QTextLine& line,
              const QPointF& origin, const QList<QTextLayout::FormatRange>& ranges,
              const QRectF& clip) {
    QString text = layout.text();
    if (!layout.preeditAreaText().isEmpty()) {
        text.insert(layout.preeditAreaPosition(), layout.preeditAreaText());
    }
    const bool last = line.lineNumber() + 1 == layout.lineCount();
    const bool rightToLeft = layout.textOption().textDirection() == Qt::RightToLeft;
    const QPen pen = painter.pen();
    const QFontMetricsF metrics(layout.font());
    QPainterPath excluded;
    QPainterPath textDone;
    for (const QTextLayout::FormatRange& range : ranges) {
        const QPainterPath region =
            rangeRegion(line, last, text, origin, range, clip, rightToLeft, metrics);
        painter.setPen(range.format.penProperty(QTextFormat::OutlinePen));
        painter.setBrush(range.format.background());
        painter.drawPath(region);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        const bool hasText = range.format.foreground().style() != Qt::NoBrush;
        const bool hasBackground = range.format.background().style() != Qt::NoBrush;
        if (hasText && !hasBackground && !(textDone & region).isEmpty()) {
            continue;
        }
        painter.save();
        painter.setClipPath(region, Qt::IntersectClip);
        if (hasText) {
            painter.setPen(QPen(range.format.foreground(), 0));
            line.draw(&painter, origin);
        }
        if (range.format.fontUnderline()) {
            const QColor colour = range.format.underlineColor().isValid()
                                      ? range.format.underlineColor()
                                      : painter.pen().color();
            const qreal y = origin.y() + line.y() + line.ascent() + metrics.underlinePos();
            painter.fillRect(QRectF(region.boundingRect().left(), y, region.boundingRect().width(),
                                    metrics.lineWidth()),
                             colour);
        }
        painter.restore();
        if (hasText) {
            textDone += region;
        } else if (hasBackground) {
            textDone -= region;
        }
        excluded += region;
    }
    const QPainterPath textOnly = excluded - textDone;
    if (!textOnly.isEmpty()) {
        painter.save();
        painter.setClipPath(textOnly, Qt::IntersectClip);
        line.draw(&painter, origin);
        painter.restore();
    }
    if (!excluded.isEmpty()) {
        painter.save();
        QPainterPath rest;
        rest.addRect(clip);
        painter.setClipPath(rest - excluded, Qt::IntersectClip);
    }
    line.draw(&painter, origin);
    if (!excluded.isEmpty()) {
        painter.restore();
    }
}
} // namespace

// The control's view of the box.
class TextBox::ViewAdapter final : public TextControl::View {
public:
    explicit ViewAdapter(TextBox& box) : m_box(box) {}

    QWidget* widget() override { return &m_box; }
    QWidget* dropTarget() override { return m_box.viewport(); }
    qsizetype positionAt(const QPoint& point) const override { return m_box.positionAt(point); }
    int viewHeight() const override { return m_box.viewport()->height(); }
    qsizetype firstVisibleLine() const override { return m_box.verticalScrollBar()->value(); }
    int visibleLines() const override { return m_box.verticalScrollBar()->pageStep(); }
    void scrollToLine(qsizetype first) override {
        m_box.verticalScrollBar()->setValue(
            static_cast<int>(std::clamp<qsizetype>(first, 0, INT_MAX)));
    }
    qsizetype pageTop(bool down) const override { return m_box.pageTop(down); }
    int lineTop(qsizetype line) const override { return m_box.lineOrigin(line).y(); }
    bool endInView() const override {
        return m_box.lineOrigin(m_box.lineCount()).y() + margin <= m_box.viewport()->height();
    }
    int lineLeft() const override { return margin; }
    void textChanged(const TextDocument::Change& change, bool showCaret) override {
        m_box.showChange(change, showCaret);
    }
    void caretMoved(TextControl::CaretMove how, bool showCaret) override {
        m_box.showCaretMove(how, showCaret);
    }
    void ensureCaretVisible() override { m_box.ensureCursorVisible(); }
    void repaint() override { m_box.viewport()->update(); }

private:
    TextBox& m_box;
};

template <class Action> bool TextBox::guarded(Action&& action, bool report) {
    const quint64 revision = m_document.revision();
    try {
        return action();
    } catch (const std::bad_alloc&) {
        // The document put the text back if the edit itself failed. A failure after the text
        // changed (in a repaint, a signal) leaves the edit made, whole: nothing to report.
        if (report && m_document.revision() == revision) {
            try {
                emit outOfMemory();
            } catch (const std::bad_alloc&) {
                // Not even the report fits; the text is as it was all the same.
            }
        }
        return true;
    }
}

QString TextBox::withNewlines(QString text) {
    return TextControl::withNewlines(std::move(text));
}

TextBox::TextBox(QWidget* parent)
    : QAbstractScrollArea(parent), m_view(std::make_unique<ViewAdapter>(*this)),
      m_control(m_document, m_layout, *m_view) {
    installTextBoxAccessibility();
    m_document.setFollower([this](qsizetype position, qsizetype removed, qsizetype added) {
        m_layout.relayout(position, removed, added);
    });

    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    // As in Qt's box, a click in the scroll bar beside its handle moves the view as PageDown or
    // PageUp does, by the lines it shows (the bar's page step keeps a line for the margins), and
    // leaves the caret.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderPageStepAdd ||
            action == QAbstractSlider::SliderPageStepSub) {
            verticalScrollBar()->setSliderPosition(static_cast<int>(std::clamp<qsizetype>(
                pageTop(action == QAbstractSlider::SliderPageStepAdd), 0, INT_MAX)));
        }
    });
    // Same family and size as every control; without kerning and ligatures, as a Windows text
    // box draws Latin text, so that a character's width does not depend on its neighbours.
    QFont unshaped = font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    m_layout.setWidth(viewport()->width() - 2 * margin);
    m_layout.setFont(font());
    updateScrollBar();
}

TextBox::~TextBox() = default;

QString TextBox::toPlainText() const {
    QString text = withNewlines(m_document.text());
    for (QChar& c : text) {
        if (c == QChar::Nbsp) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

void TextBox::replaceText(QString text) {
    m_control.edit(0, m_document.size(), TextControl::withSeparators(std::move(text)),
                   TextControl::Caret::Follow);
}

void TextBox::appendText(QString text) {
    m_control.edit(m_document.size(), 0, TextControl::withSeparators(std::move(text)),
                   TextControl::Caret::Follow);
}

void TextBox::insertPlainText(const QString& text) {
    m_control.insert(text);
}

void TextBox::replaceRange(qsizetype start, qsizetype end, const QString& text) {
    guarded([&] {
        const qsizetype from = std::clamp<qsizetype>(start, 0, m_document.size());
        const qsizetype to = std::clamp<qsizetype>(end, from, m_document.size());
        m_control.edit(from, to - from, TextControl::withSeparators(text),
                       TextControl::Caret::Follow);
        return true;
    });
}

void TextBox::setCursorPosition(qsizetype position, bool keepAnchor) {
    m_control.setCursorPosition(position, keepAnchor);
}

void TextBox::undo() {
    m_control.undo();
}

void TextBox::redo() {
    m_control.redo();
}

void TextBox::cut() {
    m_control.cut();
}

void TextBox::copy() {
    m_control.copy();
}

void TextBox::paste() {
    m_control.paste();
}

void TextBox::selectAll() {
    m_control.selectAll();
}

void TextBox::deleteSelection() {
    m_control.deleteSelection();
}

void TextBox::showChange(const TextDocument::Change& change, bool showCaret) {
    updateScrollBar();
    notifyAccessibility(change.position, change.removed, change.inserted);
    if (showCaret) {
        ensureCursorVisible();
    }
    restartBlink();
    viewport()->update();
    notifyCaret();
    emit textChanged();
    emit cursorPositionChanged();
}

void TextBox::showCaretMove(TextControl::CaretMove how, bool showCaret) {
    restartBlink();
    if (showCaret) {
        ensureCursorVisible();
    }
    viewport()->update();
    // A press starts a selection, told even while empty; Select All is told by its selection.
    notifyCaret(how != TextControl::CaretMove::SelectedAll, how == TextControl::CaretMove::Pressed);
    emit cursorPositionChanged();
    m_control.offerPrimarySelection();
}

void TextBox::notifyAccessibility(qsizetype position, const QString& removed,
                                  const QString& inserted) {
    if (!QAccessible::isActive()) {
        return;
    }
    const int at = static_cast<int>(position);
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, at, withNewlines(inserted));
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, at, withNewlines(removed));
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, at, withNewlines(removed), withNewlines(inserted));
        QAccessible::updateAccessibility(&event);
    }
}

void TextBox::notifyCaret(bool caretEvent, bool selectionEvent) {
    const qsizetype cursor = cursorPosition();
    const qsizetype anchor = anchorPosition();
    const bool moved = cursor != m_toldCursor;
    const bool selectionChanged =
        (moved || anchor != m_toldAnchor) && (cursor != anchor || m_toldCursor != m_toldAnchor);
    m_toldCursor = cursor;
    m_toldAnchor = anchor;
    if (!QAccessible::isActive()) {
        return;
    }
    if (moved && caretEvent) {
        QAccessibleTextCursorEvent event(this, static_cast<int>(cursor));
        QAccessible::updateAccessibility(&event);
    }
    if (selectionChanged || selectionEvent) {
        // From the anchor to the caret, as Qt's boxes tell it.
        QAccessibleTextSelectionEvent event(this, static_cast<int>(anchor),
                                            static_cast<int>(cursor));
        event.setCursorPosition(static_cast<int>(cursor));
        QAccessible::updateAccessibility(&event);
    }
}

// As in Qt's box, the margin above the text shows only while its first line is at the top.
int TextBox::topMargin() const {
    return verticalScrollBar()->value() == 0 ? margin : 0;
}

QPoint TextBox::lineOrigin(qsizetype line) const {
    const qsizetype first = verticalScrollBar()->value();
    return {margin, topMargin() + static_cast<int>(line - first) * m_layout.lineHeight()};
}

qsizetype TextBox::pageTop(bool down) const {
    const qsizetype top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int lineHeight = m_layout.lineHeight();
    return down ? top + (height - lineOrigin(top).y()) / lineHeight
                : std::max<qsizetype>(0, top - height / lineHeight);
}

QRect TextBox::characterRect(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, m_document.size());
    const qsizetype line = lineAt(position);
    QTextLayout layout;
    const TextLayout::Preedit preedit = m_control.preedit();
    const TextLayout::LaidOutLine laidOut = m_layout.layoutLine(layout, line, preedit);
    const QPoint origin = lineOrigin(line);
    if (!laidOut.line.isValid()) {
        return {origin, QSize(1, m_layout.lineHeight())};
    }
    // The character at the caret is drawn after the text being composed.
    const qsizetype offset = preedit.shownAt(line, position, false) - lineStart(line);
    const qreal left = m_layout.xInLine(laidOut, offset);
    const qreal right = m_layout.xInLine(laidOut, offset + 1);
    return QRect(origin.x() + qFloor(std::min(left, right)), origin.y(),
                 std::max(1, qCeil(std::abs(right - left))), m_layout.lineHeight());
}

qsizetype TextBox::positionAt(const QPoint& point) const {
    const qsizetype first = verticalScrollBar()->value();
    const int y = point.y() - topMargin();
    const int lineHeight = m_layout.lineHeight();
    qsizetype line = first + (y < 0 ? -1 : y / lineHeight);
    // As in Qt's box: above the first line (in the margin over it) is the start of the text,
    // below the last line its end.
    if (line < 0) {
        return 0;
    }
    if (line >= lineCount()) {
        return m_document.size();
    }
    // Past the view's top or bottom edge (selecting), the nearest line it shows whole: the end
    // of a selection stays where the user sees it.
    if (point.y() < 0) {
        line = first;
    } else if (point.y() >= viewport()->height()) {
        const int room = viewport()->height() - topMargin();
        line = std::min(line, std::max(first, first + room / lineHeight - 1));
    }
    return m_layout.positionInLine(line, point.x() - margin, m_control.preedit());
}

QRect TextBox::cursorRect() const {
    const qsizetype line = m_control.caretLine();
    const QPoint origin = lineOrigin(line);
    const TextLayout::Preedit preedit = m_control.preedit();
    QTextLayout layout;
    const TextLayout::LaidOutLine laidOut = m_layout.layoutLine(layout, line, preedit);
    qreal x = 0;
    if (laidOut.line.isValid()) {
        x = m_layout.xInLine(laidOut, cursorPosition() - lineStart(line) +
                                          (preedit.text.isEmpty() ? 0 : m_control.preeditCursor()));
    }
    // Rounded as the caret is painted (a fractional x fills the nearest pixel column).
    return QRect(origin.x() + qRound(x), origin.y(), 1, m_layout.lineHeight());
}

// As Qt's box: a page is the lines that fit above the margin below the last one, and the view
// scrolls until the last of them is at the top.
void TextBox::updateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int room = std::max(0, viewport()->height() - 2 * margin - 1);
    const qsizetype page = std::min<qsizetype>(lineCount(), room / m_layout.lineHeight());
    bar->setPageStep(static_cast<int>(page));
    bar->setRange(0, static_cast<int>(lineCount() - page));
    updateShown();
}

void TextBox::updateShown() {
    const qsizetype first = verticalScrollBar()->value();
    const int room = std::max(1, viewport()->height() - topMargin());
    const qsizetype last = std::min(lineCount() - 1, first + (room - 1) / m_layout.lineHeight());
    m_shownFrom = lineStart(std::min(first, last));
    // The end of the text is a place too: the caret's.
    m_shownTo = last + 1 < lineCount() ? lineStart(last + 1) : m_document.size() + 1;
}

// As Qt's box: a caret line that does not end above the view's bottom becomes the last whole line
// in view; one above the view, the first.
void TextBox::ensureCursorVisible() {
    ensureLineVisible(m_control.caretLine());
}

void TextBox::ensureLineVisible(qsizetype line) {
    QScrollBar* bar = verticalScrollBar();
    const int top = lineOrigin(line).y();
    const int lineHeight = m_layout.lineHeight();
    if (top + lineHeight >= viewport()->height()) {
        qsizetype first = line + 1 - viewport()->height() / lineHeight;
        // At the top the margin over the text is back and may cut the line off again.
        if (first <= 0 && margin + (line + 1) * lineHeight > viewport()->height()) {
            first = 1;
        }
        bar->setValue(static_cast<int>(std::clamp<qsizetype>(first, 0, INT_MAX)));
    } else if (top < 0) {
        bar->setValue(static_cast<int>(line));
    }
}

void TextBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const int lineHeight = m_layout.lineHeight();
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype last =
        std::min(lineCount() - 1, first + (viewport()->height() - margin) / lineHeight + 1);
    const QPalette& colours = palette();
    QTextCharFormat selected;
    selected.setBackground(colours.brush(QPalette::Highlight));
    selected.setForeground(colours.brush(QPalette::HighlightedText));
    const qsizetype dropPosition = m_control.dropPosition();
    const bool caretVisible =
        (m_caretShown && hasFocus() && !m_control.hidesCaret()) || dropPosition >= 0;
    const qsizetype caretAt = dropPosition >= 0 ? dropPosition : cursorPosition();
    const qsizetype caretRow = dropPosition >= 0 ? lineAt(dropPosition) : m_control.caretLine();
    const TextLayout::Preedit preedit = m_control.preedit();
    painter.setPen(colours.color(QPalette::Text));
    for (qsizetype line = first; line <= last; ++line) {
        QTextLayout layout;
        const TextLayout::LaidOutLine laidOut = m_layout.layoutLine(layout, line, preedit);
        const qsizetype start = lineStart(line);
        const qsizetype textEnd = m_layout.lineTextEnd(line);
        QList<QTextLayout::FormatRange> selections;
        if (hasSelection()) {
            // Where text around the line is laid out with it, the selection goes on over it as
            // in Qt's layout of the paragraph: a line selected whole is painted whole. A selection
            // from before that text starts before it, as in Qt's layout, which paints a line the
            // selection only starts on by its characters' runs.
            const qsizetype layoutStart = start - laidOut.offset;
            const qsizetype from =
                std::max(selectionStart(), laidOut.mixed ? layoutStart - 1 : start);
            const qsizetype to = std::min(
                selectionEnd(), laidOut.mixed ? layoutStart + layout.text().size() : textEnd);
            if (to > from) {
                selections.append({static_cast<int>(from - start) + laidOut.offset,
                                   static_cast<int>(to - from), selected});
            }
        }
        const QPoint origin = lineOrigin(line);
        // Only the line: text around it in the layout is not the line's to paint.
        const QRectF clip(0, origin.y(), viewport()->width(), lineHeight);
        if (laidOut.offset == 0) {
            layout.draw(&painter, origin, selections, clip); // no line above it to paint
        } else if (laidOut.line.isValid()) {
            drawLine(painter, layout, laidOut.line, origin, selections, clip);
        }
        // A tab that ends a left-to-right line within the edge is text in Qt's layout of the
        // paragraph, and painted selected with it; the box's layout of a line cut by its count of
        // characters takes it for white space past the line.
        if (laidOut.mixed && hasSelection() && textEnd > start &&
            text()[textEnd - 1] == QLatin1Char('\t') && selectionStart() < textEnd &&
            selectionEnd() >= textEnd && m_layout.direction(line) == Qt::LeftToRight &&
            laidOut.line.isValid()) {
            const int tab = static_cast<int>(textEnd - 1 - start) + laidOut.offset;
            const qreal from = laidOut.line.cursorToX(tab);
            const qreal to = laidOut.line.cursorToX(tab + 1);
            if (to <= m_layout.width()) {
                painter.fillRect(QRectF(origin.x() + from, origin.y(), to - from, lineHeight),
                                 colours.brush(QPalette::Highlight));
            }
        }
        // A selected paragraph break shows as a small block after the line's text, a quarter of
        // a line wide, as in Qt's boxes; a line break made with Shift+Enter shows as nothing more
        // than the line's text.
        if (hasSelection() && textEnd < m_layout.lineEnd(line) &&
            text()[textEnd] == QChar(0x2029) && selectionStart() <= textEnd &&
            selectionEnd() > textEnd && laidOut.line.isValid()) {
            const qreal x = origin.x() + laidOut.line.naturalTextWidth();
            painter.fillRect(QRectF(x, origin.y(), lineHeight / 4.0, lineHeight),
                             colours.brush(QPalette::Highlight));
        }
        if (caretVisible && line == caretRow) {
            const int offset =
                static_cast<int>(caretAt - start) +
                (preedit.text.isEmpty() || dropPosition >= 0 ? 0 : m_control.preeditCursor());
            // At the edge in white space that hangs past it, as Qt draws it.
            const qreal x = laidOut.line.isValid() ? m_layout.xInLine(laidOut, offset) : 0;
            painter.fillRect(QRectF(origin.x() + x, origin.y(), 1, lineHeight),
                             colours.color(QPalette::Text));
        }
    }
}

void TextBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_layout.setWidth(viewport()->width() - 2 * margin);
    updateScrollBar();
    viewport()->update();
}

void TextBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layout.setFont(font());
        updateScrollBar();
        viewport()->update();
    }
}

void TextBox::scrollContentsBy(int /*dx*/, int /*dy*/) {
    updateShown();
    viewport()->update();
}

void TextBox::scrollToRange(qsizetype start, qsizetype end) {
    const qsizetype size = m_document.size();
    start = std::clamp<qsizetype>(start, 0, size);
    end = std::clamp<qsizetype>(end, start, size);
    ensureLineVisible(lineAt(end));
    ensureLineVisible(lineAt(start));
}

void TextBox::restartBlink() {
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        m_blink.start(flash / 2, this);
    } else {
        m_blink.stop();
    }
}

void TextBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TextBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void TextBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

bool TextBox::event(QEvent* event) {
    return guarded(
        [&] {
            if (event->type() == QEvent::ContextMenu &&
                static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
                // The Menu key or Shift+F10: as in Qt's box, the caret comes into view and the
                // menu opens at it.
                ensureCursorVisible();
                const QPoint at = cursorRect().center();
                QContextMenuEvent atCaret(QContextMenuEvent::Keyboard, at,
                                          viewport()->mapToGlobal(at),
                                          static_cast<QContextMenuEvent*>(event)->modifiers());
                const bool done = QAbstractScrollArea::event(&atCaret);
                event->setAccepted(atCaret.isAccepted());
                return done;
            }
            if (event->type() == QEvent::ShortcutOverride) {
                // Editing keys belong to the box while it has the focus, whatever shortcuts the
                // window has.
                auto* key = static_cast<QKeyEvent*>(event);
                if (TextControl::isEditingKey(*key)) {
                    key->accept();
                    return true;
                }
            }
            return QAbstractScrollArea::event(event);
        },
        isUserAction(*event));
}

bool TextBox::viewportEvent(QEvent* event) {
    return guarded([&] { return QAbstractScrollArea::viewportEvent(event); }, isUserAction(*event));
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    m_control.keyPress(event);
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    m_control.mousePress(event);
}

void TextBox::mouseMoveEvent(QMouseEvent* event) {
    m_control.mouseMove(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    m_control.mouseRelease(event);
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    m_control.mouseDoubleClick(event);
}

void TextBox::dragEnterEvent(QDragEnterEvent* event) {
    m_control.dragEnter(event);
}

void TextBox::dragMoveEvent(QDragMoveEvent* event) {
    m_control.dragMove(event);
}

void TextBox::dragLeaveEvent(QDragLeaveEvent* /*event*/) {
    m_control.dragLeave();
}

void TextBox::dropEvent(QDropEvent* event) {
    m_control.drop(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    m_control.inputMethod(event);
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Asked from Qt's input method handling, where an exception must not go.
    try {
        return inputMethodAnswer(query);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QVariant TextBox::inputMethodAnswer(Qt::InputMethodQuery query) const {
    // Input methods see the text around the caret, not all of a text that may hold millions of
    // characters.
    constexpr qsizetype reach = 1000;
    const QString& text = m_document.text();
    const qsizetype cursor = cursorPosition();
    const qsizetype anchor = anchorPosition();
    const qsizetype from = std::max<qsizetype>(0, selectionStart() - reach);
    const qsizetype to = std::min(text.size(), selectionEnd() + reach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRect(cursorRect().translated(viewport()->pos()));
    case Qt::ImAnchorRectangle: {
        const qsizetype line = lineAt(anchor);
        return QRect(QPoint(margin + qRound(m_control.xOfPosition(anchor)), lineOrigin(line).y()) +
                         viewport()->pos(),
                     QSize(1, m_layout.lineHeight()));
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(cursor - from);
    case Qt::ImAbsolutePosition:
        return static_cast<int>(cursor);
    case Qt::ImAnchorPosition:
        return static_cast<int>(anchor - from);
    case Qt::ImSurroundingText:
        return withNewlines(text.mid(from, to - from));
    case Qt::ImCurrentSelection:
        return withNewlines(selectedText());
    case Qt::ImTextBeforeCursor:
        return withNewlines(text.mid(from, cursor - from));
    case Qt::ImTextAfterCursor:
        return withNewlines(text.mid(cursor, to - cursor));
    case Qt::ImHints:
        return static_cast<int>(inputMethodHints());
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

QMenu* TextBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto add = [&](const char* caption, QKeySequence::StandardKey key, const char* name,
                         bool enabled, void (TextBox::*slot)()) {
        QAction* action = menu->addAction(
            QCoreApplication::translate("QWidgetTextControl", caption) + shortcutText(key), this,
            [this, slot] {
                guarded([&] {
                    (this->*slot)();
                    return true;
                });
            });
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
    };
    add("&Undo", QKeySequence::Undo, "edit-undo", isUndoAvailable(), &TextBox::undo);
    add("&Redo", QKeySequence::Redo, "edit-redo", isRedoAvailable(), &TextBox::redo);
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", hasSelection(), &TextBox::cut);
    add("&Copy", QKeySequence::Copy, "edit-copy", hasSelection(), &TextBox::copy);
    add("&Paste", QKeySequence::Paste, "edit-paste", m_control.canPaste(), &TextBox::paste);
    add("Delete", QKeySequence::UnknownKey, "edit-delete", hasSelection(),
        &TextBox::deleteSelection);
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", !m_document.text().isEmpty(),
        &TextBox::selectAll);
    return menu;
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
