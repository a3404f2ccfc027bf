#include "text_box.h"

#include "text_box_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace {
constexpr int margin = 4; // around the text, as in a QPlainTextEdit
constexpr qreal tabStop = 80;
constexpr char16_t paragraphSeparator = 0x2029;
constexpr char16_t lineSeparator = 0x2028;

bool isSeparator(QChar c) {
    return linebreak::isSeparator(c.unicode());
}

// CR LF, a lone CR or LF and U+2029 each become one paragraph separator; U+2028 stays. The text
// is returned as it is, without a copy, when it has no CR or LF.
QString withSeparators(const QString& text) {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* from = text.constData();
    const QChar* const end = from + text.size();
    while (from != end) {
        const QChar c = *from++;
        if (c == QLatin1Char('\r')) {
            if (from != end && *from == QLatin1Char('\n')) {
                ++from;
            }
            *to++ = QChar(paragraphSeparator);
        } else if (c == QLatin1Char('\n')) {
            *to++ = QChar(paragraphSeparator);
        } else {
            *to++ = c;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

// Whether a key press types its text, as in Qt's own boxes: format characters (joiners, marks
// of direction, the soft hyphen) always; otherwise printable characters, private-use ones and
// whole surrogate pairs, unless Ctrl or Ctrl+Shift alone is held (AltGr, Ctrl+Alt, types).
// Control characters never, and Tab neither: it moves the focus.
bool isTyped(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.at(0);
    if (first.category() == QChar::Other_Format) {
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

enum class CharClass { Space, Separator, Word, Other };

CharClass classOf(QChar c) {
    if (isSeparator(c)) {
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

QString shortcutText(QKeySequence::StandardKey key) {
    if (!QGuiApplication::styleHints()->showShortcutsInContextMenus()) {
        return {};
    }
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? QString()
                              : QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
}

} // namespace

// What the clipboard and screen readers get: separators as "\n", one unit each as in the box.
QString TextBox::withNewlines(QString text) {
    for (QChar& c : text) {
        if (isSeparator(c)) {
            c = QLatin1Char('\n');
        }
    }
    return text;
}

TextBox::TextBox(QWidget* parent) : QAbstractScrollArea(parent) {
    installTextBoxAccessibility();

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
    // Same family and size as every control; without kerning and ligatures, as a Windows text
    // box draws Latin text, so that a character's width does not depend on its neighbours.
    QFont unshaped = font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    fontChanged();
}

TextBox::~TextBox() = default;

QString TextBox::toPlainText() const {
    QString text = withNewlines(m_text);
    for (QChar& c : text) {
        if (c == QChar::Nbsp) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

void TextBox::replaceText(const QString& text) {
    change(0, m_text.size(), withSeparators(text), Caret::Follow);
}

void TextBox::appendText(const QString& text) {
    change(m_text.size(), 0, withSeparators(text), Caret::Follow);
}

void TextBox::insertPlainText(const QString& text) {
    change(selectionStart(), selectionEnd() - selectionStart(), withSeparators(text),
           Caret::AfterInsertion);
}

void TextBox::replaceRange(qsizetype start, qsizetype end, const QString& text) {
    start = std::clamp<qsizetype>(start, 0, m_text.size());
    end = std::clamp<qsizetype>(end, start, m_text.size());
    change(start, end - start, withSeparators(text), Caret::Follow);
}

QString TextBox::selectedText() const {
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

void TextBox::setCursorPosition(qsizetype position, bool keepAnchor) {
    m_cursor = std::clamp<qsizetype>(position, 0, m_text.size());
    if (!keepAnchor) {
        m_anchor = m_cursor;
    }
    m_atLineEnd = false;
    cursorMoved();
}

void TextBox::change(qsizetype position, qsizetype removeCount, QString inserted, Caret caret,
                     bool typing) {
    if (removeCount == 0 && inserted.isEmpty()) {
        return;
    }
    // What may run out of memory comes before the text changes, or takes the change back, so
    // that a failed allocation leaves the box as it was.
    if (m_undo.size() == m_undo.capacity()) {
        m_undo.reserve(std::max<std::size_t>(16, 2 * m_undo.capacity()));
    }
    Edit edit;
    edit.position = position;
    edit.cursorBefore = m_cursor;
    edit.anchorBefore = m_anchor;
    edit.typing = typing;
    const bool whole = position == 0 && removeCount == m_text.size();
    if (whole) {
        // The whole text goes: moved to the undo step, not copied.
        edit.removed = std::exchange(m_text, inserted);
    } else {
        edit.removed = m_text.mid(position, removeCount);
        m_text.replace(position, removeCount, inserted);
    }
    edit.inserted = std::move(inserted);

    const qsizetype added = edit.inserted.size();
    try {
        relayout(position, removeCount, added);
    } catch (...) {
        if (whole) {
            m_text = edit.removed;
        } else {
            m_text.replace(position, added, edit.removed);
        }
        throw;
    }
    // From here on the text and its lines agree: what fails below leaves the new text whole.
    updateScrollBar();
    if (caret == Caret::AfterInsertion) {
        m_cursor = m_anchor = position + added;
    } else {
        // As any other cursor in a document: after the change if it was in or after it.
        const auto follow = [&](qsizetype p) {
            if (p < position) {
                return p;
            }
            return p <= position + removeCount ? position + added : p + added - removeCount;
        };
        m_cursor = follow(m_cursor);
        m_anchor = follow(m_anchor);
    }
    m_atLineEnd = false;
    notifyAccessibility(position, edit.removed, edit.inserted);

    m_redo.clear();
    Edit* last = m_undo.empty() ? nullptr : &m_undo.back();
    const bool mergeable = typing && m_mergeTyping && last != nullptr && last->typing;
    if (mergeable && edit.removed.isEmpty() && last->position + last->inserted.size() == position) {
        last->inserted += edit.inserted; // typing on
    } else if (mergeable && edit.inserted.isEmpty() && last->inserted.isEmpty() &&
               position + removeCount == last->position) {
        last->removed.prepend(edit.removed); // Backspace after Backspace
        last->position = position;
    } else if (mergeable && edit.inserted.isEmpty() && last->inserted.isEmpty() &&
               position == last->position) {
        last->removed += edit.removed; // Delete after Delete
    } else {
        m_undo.push_back(std::move(edit));
    }
    m_mergeTyping = typing;
    m_desiredX = -1;
    if (caret == Caret::AfterInsertion) {
        ensureCursorVisible();
    }
    restartBlink();
    viewport()->update();
    notifyCaret();
    emit textChanged();
    emit cursorPositionChanged();
}

void TextBox::apply(Edit& edit, bool redo) {
    const QString& out = redo ? edit.removed : edit.inserted;
    const QString& in = redo ? edit.inserted : edit.removed;
    const bool whole = edit.position == 0 && out.size() == m_text.size();
    if (whole) {
        m_text = in;
    } else {
        m_text.replace(edit.position, out.size(), in);
    }
    try {
        relayout(edit.position, out.size(), in.size());
    } catch (...) {
        if (whole) {
            m_text = out;
        } else {
            m_text.replace(edit.position, in.size(), out);
        }
        throw;
    }
    if (redo) {
        m_cursor = m_anchor = edit.position + in.size();
    } else {
        m_cursor = std::min(edit.cursorBefore, m_text.size());
        m_anchor = std::min(edit.anchorBefore, m_text.size());
    }
    m_atLineEnd = false;
    m_mergeTyping = false;
    m_desiredX = -1;
    updateScrollBar();
    notifyAccessibility(edit.position, out, in);
    notifyCaret();
    ensureCursorVisible();
    viewport()->update();
    emit textChanged();
    emit cursorPositionChanged();
}

void TextBox::undo() {
    if (m_undo.empty()) {
        return;
    }
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    apply(edit, false);
    m_redo.push_back(std::move(edit));
}

void TextBox::redo() {
    if (m_redo.empty()) {
        return;
    }
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    apply(edit, true);
    m_undo.push_back(std::move(edit));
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
    const bool moved = m_cursor != m_toldCursor;
    const bool selectionChanged = (moved || m_anchor != m_toldAnchor) &&
                                  (m_cursor != m_anchor || m_toldCursor != m_toldAnchor);
    m_toldCursor = m_cursor;
    m_toldAnchor = m_anchor;
    if (!QAccessible::isActive()) {
        return;
    }
    if (moved && caretEvent) {
        QAccessibleTextCursorEvent event(this, static_cast<int>(m_cursor));
        QAccessible::updateAccessibility(&event);
    }
    if (selectionChanged || selectionEvent) {
        // From the anchor to the caret, as Qt's boxes tell it.
        QAccessibleTextSelectionEvent event(this, static_cast<int>(m_anchor),
                                            static_cast<int>(m_cursor));
        event.setCursorPosition(static_cast<int>(m_cursor));
        QAccessible::updateAccessibility(&event);
    }
}

double TextBox::advance(char32_t codePoint) const {
    if (codePoint < 0x10000) {
        float& width = m_advances[codePoint];
        if (width < 0) {
            width = static_cast<float>(
                QFontMetricsF(font()).horizontalAdvance(QChar(static_cast<char16_t>(codePoint))));
        }
        return width;
    }
    auto found = m_wideAdvances.constFind(codePoint);
    if (found == m_wideAdvances.constEnd()) {
        const char32_t ucs4[] = {codePoint};
        found = m_wideAdvances.insert(
            codePoint, static_cast<float>(
                           QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(ucs4, 1))));
    }
    return *found;
}

linebreak::Geometry TextBox::geometry() const {
    linebreak::Geometry geometry;
    geometry.width = std::max(1, viewport()->width() - 2 * margin);
    geometry.tabStop = tabStop;
    return geometry;
}

void TextBox::fontChanged() {
    m_advances.assign(0x10000, -1.0F);
    m_wideAdvances.clear();
    m_lineHeight = std::max(1, qCeil(QFontMetricsF(font()).height()));
    relayoutAll();
}

void TextBox::relayoutAll() {
    m_breakWidth = viewport()->width();
    m_lineStarts.assign(1, 0);
    const std::u16string_view text(reinterpret_cast<const char16_t*>(m_text.utf16()),
                                   static_cast<std::size_t>(m_text.size()));
    linebreak::breakLines(
        text, 0, geometry(), [this](char32_t c) { return advance(c); }, m_lineStarts);
    updateScrollBar();
    viewport()->update();
}

void TextBox::relayout(qsizetype position, qsizetype removed, qsizetype added) {
    using linebreak::Index;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(m_text.utf16()),
                                   static_cast<std::size_t>(m_text.size()));
    const auto size = static_cast<Index>(text.size());
    // The line that holds the change, and the one before it in the same paragraph: its last
    // word may now fit on it, or no longer.
    auto firstChanged =
        std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), Index{position}) - 1;
    if (firstChanged != m_lineStarts.begin() &&
        !linebreak::isSeparator(text[static_cast<std::size_t>(*firstChanged - 1)])) {
        --firstChanged;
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
    const auto measure = [this](char32_t c) { return advance(c); };
    while (true) {
        const Index next = linebreak::nextLineStart(text, start, lineGeometry, measure);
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
    // Room for all lines first, so that nothing below can fail with the lines half replaced.
    const auto kept = static_cast<std::size_t>(firstChanged - m_lineStarts.begin()) + 1;
    const std::size_t needed = kept + fresh.size() + tail.size();
    if (needed > m_lineStarts.capacity()) {
        m_lineStarts.reserve(std::max(needed, 2 * m_lineStarts.capacity()));
    }
    m_lineStarts.resize(kept);
    m_lineStarts.insert(m_lineStarts.end(), fresh.begin(), fresh.end());
    m_lineStarts.insert(m_lineStarts.end(), tail.begin(), tail.end());
}

qsizetype TextBox::lineAt(qsizetype position) const {
    const auto found =
        std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), linebreak::Index{position});
    return std::max<qsizetype>(0, (found - m_lineStarts.begin()) - 1);
}

qsizetype TextBox::lineEnd(qsizetype line) const {
    return line + 1 < lineCount() ? lineStart(line + 1) : m_text.size();
}

qsizetype TextBox::lineTextEnd(qsizetype line) const {
    const qsizetype end = lineEnd(line);
    return end > lineStart(line) && isSeparator(m_text[end - 1]) ? end - 1 : end;
}

qsizetype TextBox::caretLine() const {
    const qsizetype line = lineAt(m_cursor);
    if (m_atLineEnd && line > 0 && m_cursor == lineStart(line) &&
        !isSeparator(m_text[m_cursor - 1])) {
        return line - 1;
    }
    return line;
}

QPoint TextBox::lineOrigin(qsizetype line) const {
    const qsizetype first = verticalScrollBar()->value();
    return {margin, margin + static_cast<int>(line - first) * m_lineHeight};
}

void TextBox::layoutLine(QTextLayout& layout, qsizetype line) const {
    const qsizetype start = lineStart(line);
    layout.setText(m_text.mid(start, lineTextEnd(line) - start));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (!m_preedit.isEmpty() && caretLine() == line) {
        layout.setPreeditArea(static_cast<int>(m_cursor - start), m_preedit);
    }
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid()) {
        textLine.setLineWidth(1e6);
        textLine.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

qsizetype TextBox::positionInLine(qsizetype line, qreal x) const {
    QTextLayout layout;
    layoutLine(layout, line);
    const qsizetype start = lineStart(line);
    qsizetype position = start;
    if (layout.lineCount() > 0) {
        position += layout.lineAt(0).xToCursor(x - margin, QTextLine::CursorBetweenCharacters);
    }
    position = std::clamp(position, start, lineTextEnd(line));
    // The end of a line that wraps at white space is before that space.
    if (position == lineEnd(line) && line + 1 < lineCount() && position > start &&
        m_text[position - 1].isSpace()) {
        --position;
    }
    return position;
}

qreal TextBox::xOfPosition(qsizetype position) const {
    const qsizetype line = position == m_cursor ? caretLine() : lineAt(position);
    QTextLayout layout;
    layoutLine(layout, line);
    if (layout.lineCount() == 0) {
        return margin;
    }
    return margin + layout.lineAt(0).cursorToX(static_cast<int>(position - lineStart(line)));
}

QRect TextBox::characterRect(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const qsizetype line = lineAt(position);
    QTextLayout layout;
    layoutLine(layout, line);
    const QPoint origin = lineOrigin(line);
    if (layout.lineCount() == 0) {
        return {origin, QSize(1, m_lineHeight)};
    }
    const QTextLine textLine = layout.lineAt(0);
    const int offset = static_cast<int>(position - lineStart(line));
    const qreal left = textLine.cursorToX(offset);
    const qreal right = textLine.cursorToX(offset + 1);
    return QRect(origin.x() + qFloor(std::min(left, right)), origin.y(),
                 std::max(1, qCeil(std::abs(right - left))), m_lineHeight);
}

qsizetype TextBox::positionAt(const QPoint& point) const {
    const qsizetype first = verticalScrollBar()->value();
    const int y = point.y() - margin;
    const qsizetype row = y < 0 ? -1 : y / m_lineHeight;
    const qsizetype line = std::clamp<qsizetype>(first + row, 0, lineCount() - 1);
    return positionInLine(line, point.x());
}

QRect TextBox::cursorRect() const {
    const qsizetype line = caretLine();
    const QPoint origin = lineOrigin(line);
    QTextLayout layout;
    layoutLine(layout, line);
    qreal x = 0;
    if (layout.lineCount() > 0) {
        x = layout.lineAt(0).cursorToX(static_cast<int>(m_cursor - lineStart(line)) +
                                       (m_preedit.isEmpty() ? 0 : m_preeditCursor));
    }
    return QRect(origin.x() + qFloor(x), origin.y(), 1, m_lineHeight);
}

void TextBox::updateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int visible = std::max(1, (viewport()->height() - 2 * margin) / m_lineHeight);
    bar->setPageStep(visible);
    bar->setRange(0, static_cast<int>(std::max<qsizetype>(0, lineCount() - visible)));
}

void TextBox::ensureCursorVisible() {
    QScrollBar* bar = verticalScrollBar();
    const qsizetype line = caretLine();
    if (line < bar->value()) {
        bar->setValue(static_cast<int>(line));
    } else if (line >= bar->value() + bar->pageStep()) {
        bar->setValue(static_cast<int>(line - bar->pageStep() + 1));
    }
}

void TextBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype last =
        std::min(lineCount() - 1, first + (viewport()->height() - margin) / m_lineHeight + 1);
    const QPalette& colours = palette();
    QTextCharFormat selected;
    selected.setBackground(colours.brush(QPalette::Highlight));
    selected.setForeground(colours.brush(QPalette::HighlightedText));
    const bool caretVisible = (m_caretShown && hasFocus()) || m_dropPosition >= 0;
    const qsizetype caretAt = m_dropPosition >= 0 ? m_dropPosition : m_cursor;
    const qsizetype caretRow = m_dropPosition >= 0 ? lineAt(m_dropPosition) : caretLine();
    painter.setPen(colours.color(QPalette::Text));
    for (qsizetype line = first; line <= last; ++line) {
        QTextLayout layout;
        layoutLine(layout, line);
        const qsizetype start = lineStart(line);
        const qsizetype textEnd = lineTextEnd(line);
        QList<QTextLayout::FormatRange> selections;
        if (hasSelection()) {
            const qsizetype from = std::max(selectionStart(), start);
            const qsizetype to = std::min(selectionEnd(), textEnd);
            if (to > from) {
                selections.append(
                    {static_cast<int>(from - start), static_cast<int>(to - from), selected});
            }
        }
        const QPoint origin = lineOrigin(line);
        layout.draw(&painter, origin, selections);
        // A selected line break shows as a small block after the line's text, as in Qt's boxes.
        if (hasSelection() && textEnd < lineEnd(line) && selectionStart() <= textEnd &&
            selectionEnd() > textEnd && layout.lineCount() > 0) {
            const qreal x = origin.x() + layout.lineAt(0).naturalTextWidth();
            painter.fillRect(
                QRectF(x, origin.y(), QFontMetricsF(font()).horizontalAdvance(u' '), m_lineHeight),
                colours.brush(QPalette::Highlight));
        }
        if (caretVisible && line == caretRow) {
            const int offset = static_cast<int>(caretAt - start) +
                               (m_preedit.isEmpty() || m_dropPosition >= 0 ? 0 : m_preeditCursor);
            layout.drawCursor(&painter, origin, offset, 1);
        }
    }
}

void TextBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != m_breakWidth) {
        relayoutAll();
    } else {
        updateScrollBar();
    }
}

void TextBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fontChanged();
    }
}

void TextBox::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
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
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
        return;
    }
    if (event->timerId() == m_autoScroll.timerId()) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + (m_lastMousePoint.y() < 0 ? -1 : 1));
        extendSelectionTo(m_lastMousePoint);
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

void TextBox::cursorMoved(bool keepDesiredX) {
    if (!keepDesiredX) {
        m_desiredX = -1;
    }
    m_mergeTyping = false;
    restartBlink();
    ensureCursorVisible();
    viewport()->update();
    notifyCaret();
    emit cursorPositionChanged();
    if (hasSelection() && QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText(withNewlines(selectedText()), QClipboard::Selection);
    }
}

qsizetype TextBox::nextCharacter(qsizetype position) const {
    if (position >= m_text.size()) {
        return m_text.size();
    }
    // Grapheme clusters are short: a window around the position is enough to find their ends.
    const qsizetype from = std::max<qsizetype>(0, position - 32);
    const qsizetype to = std::min(m_text.size(), position + 64);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + from, to - from);
    finder.setPosition(position - from);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + next;
}

qsizetype TextBox::previousCharacter(qsizetype position) const {
    if (position <= 0) {
        return 0;
    }
    const qsizetype from = std::max<qsizetype>(0, position - 64);
    const qsizetype to = std::min(m_text.size(), position + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + from, to - from);
    finder.setPosition(position - from);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + previous;
}

// The start of the next word, past the rest of this one and the white space after it.
qsizetype TextBox::nextWord(qsizetype position) const {
    const qsizetype size = m_text.size();
    if (position >= size) {
        return size;
    }
    const CharClass here = classOf(m_text[position]);
    if (here == CharClass::Separator) {
        ++position;
    } else if (here != CharClass::Space) {
        while (position < size && classOf(m_text[position]) == here) {
            ++position;
        }
    }
    while (position < size && classOf(m_text[position]) == CharClass::Space) {
        ++position;
    }
    return position;
}

// The start of this word, or of the one before when at a word's start.
qsizetype TextBox::previousWord(qsizetype position) const {
    while (position > 0 && classOf(m_text[position - 1]) == CharClass::Space) {
        --position;
    }
    if (position == 0) {
        return 0;
    }
    const CharClass before = classOf(m_text[position - 1]);
    if (before == CharClass::Separator) {
        return position - 1;
    }
    while (position > 0 && classOf(m_text[position - 1]) == before) {
        --position;
    }
    return position;
}

void TextBox::wordAt(qsizetype position, qsizetype& start, qsizetype& end) const {
    const qsizetype size = m_text.size();
    start = end = std::clamp<qsizetype>(position, 0, size);
    if (size == 0) {
        return;
    }
    // At a word's end (or the text's), the word before it.
    qsizetype at = start;
    if (at == size || (at > 0 && classOf(m_text[at]) != CharClass::Word &&
                       classOf(m_text[at - 1]) == CharClass::Word)) {
        --at;
    }
    const CharClass kind = classOf(m_text[at]);
    if (kind == CharClass::Separator) {
        start = at;
        end = at;
        return;
    }
    start = at;
    end = at + 1;
    while (start > 0 && classOf(m_text[start - 1]) == kind) {
        --start;
    }
    while (end < size && classOf(m_text[end]) == kind) {
        ++end;
    }
}

bool TextBox::moveByKey(QKeyEvent* event) {
    enum class Move {
        NextChar,
        PreviousChar,
        NextWord,
        PreviousWord,
        StartOfLine,
        EndOfLine,
        StartOfBlock,
        EndOfBlock,
        Start,
        End,
        NextLine,
        PreviousLine,
        NextPage,
        PreviousPage
    };
    struct Binding {
        QKeySequence::StandardKey key;
        Move move;
        bool select;
    };
    static const Binding bindings[] = {
        {QKeySequence::MoveToNextChar, Move::NextChar, false},
        {QKeySequence::SelectNextChar, Move::NextChar, true},
        {QKeySequence::MoveToPreviousChar, Move::PreviousChar, false},
        {QKeySequence::SelectPreviousChar, Move::PreviousChar, true},
        {QKeySequence::MoveToNextWord, Move::NextWord, false},
        {QKeySequence::SelectNextWord, Move::NextWord, true},
        {QKeySequence::MoveToPreviousWord, Move::PreviousWord, false},
        {QKeySequence::SelectPreviousWord, Move::PreviousWord, true},
        {QKeySequence::MoveToStartOfLine, Move::StartOfLine, false},
        {QKeySequence::SelectStartOfLine, Move::StartOfLine, true},
        {QKeySequence::MoveToEndOfLine, Move::EndOfLine, false},
        {QKeySequence::SelectEndOfLine, Move::EndOfLine, true},
        {QKeySequence::MoveToStartOfBlock, Move::StartOfBlock, false},
        {QKeySequence::SelectStartOfBlock, Move::StartOfBlock, true},
        {QKeySequence::MoveToEndOfBlock, Move::EndOfBlock, false},
        {QKeySequence::SelectEndOfBlock, Move::EndOfBlock, true},
        {QKeySequence::MoveToStartOfDocument, Move::Start, false},
        {QKeySequence::SelectStartOfDocument, Move::Start, true},
        {QKeySequence::MoveToEndOfDocument, Move::End, false},
        {QKeySequence::SelectEndOfDocument, Move::End, true},
        {QKeySequence::MoveToNextLine, Move::NextLine, false},
        {QKeySequence::SelectNextLine, Move::NextLine, true},
        {QKeySequence::MoveToPreviousLine, Move::PreviousLine, false},
        {QKeySequence::SelectPreviousLine, Move::PreviousLine, true},
        {QKeySequence::MoveToNextPage, Move::NextPage, false},
        {QKeySequence::SelectNextPage, Move::NextPage, true},
        {QKeySequence::MoveToPreviousPage, Move::PreviousPage, false},
        {QKeySequence::SelectPreviousPage, Move::PreviousPage, true},
    };
    const Binding* binding = nullptr;
    for (const Binding& b : bindings) {
        if (event->matches(b.key)) {
            binding = &b;
            break;
        }
    }
    if (binding == nullptr) {
        return false;
    }
    qsizetype to = m_cursor;
    bool atLineEnd = false;
    bool keepX = false;
    const qsizetype line = caretLine();
    const auto toLine = [&](qsizetype target) {
        if (m_desiredX < 0) {
            m_desiredX = xOfPosition(m_cursor);
        }
        keepX = true;
        to = positionInLine(target, m_desiredX);
        // Past the text of a line that wraps without white space: its end, not the next start.
        atLineEnd = to == lineEnd(target) && target + 1 < lineCount();
    };
    switch (binding->move) {
    case Move::NextChar:
        to = hasSelection() && !binding->select ? selectionEnd() : nextCharacter(m_cursor);
        break;
    case Move::PreviousChar:
        to = hasSelection() && !binding->select ? selectionStart() : previousCharacter(m_cursor);
        break;
    case Move::NextWord:
        to = nextWord(m_cursor);
        break;
    case Move::PreviousWord:
        to = previousWord(m_cursor);
        break;
    case Move::StartOfLine:
        to = lineStart(line);
        break;
    case Move::EndOfLine: {
        to = lineTextEnd(line);
        if (to == lineEnd(line) && line + 1 < lineCount()) {
            if (to > lineStart(line) && m_text[to - 1].isSpace()) {
                --to; // before the white space the line wraps at
            } else {
                atLineEnd = true;
            }
        }
        break;
    }
    case Move::StartOfBlock:
        to = m_cursor;
        while (to > 0 && !isSeparator(m_text[to - 1])) {
            --to;
        }
        break;
    case Move::EndOfBlock:
        to = m_cursor;
        while (to < m_text.size() && !isSeparator(m_text[to])) {
            ++to;
        }
        break;
    case Move::Start:
        to = 0;
        break;
    case Move::End:
        to = m_text.size();
        break;
    case Move::NextLine:
        if (line + 1 < lineCount()) {
            toLine(line + 1);
        } else {
            keepX = true;
        }
        break;
    case Move::PreviousLine:
        if (line > 0) {
            toLine(line - 1);
        } else {
            keepX = true;
        }
        break;
    case Move::NextPage:
    case Move::PreviousPage: {
        const int page = verticalScrollBar()->pageStep();
        const qsizetype target = std::clamp<qsizetype>(
            binding->move == Move::NextPage ? line + page : line - page, 0, lineCount() - 1);
        verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                      static_cast<int>(target - line));
        toLine(target);
        break;
    }
    }
    m_cursor = to;
    if (!binding->select) {
        m_anchor = to;
    }
    m_atLineEnd = atLineEnd;
    cursorMoved(keepX);
    return true;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (m_preedit.isEmpty() && moveByKey(event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event == QKeySequence::Undo) {
        undo();
    } else if (event == QKeySequence::Redo) {
        redo();
    } else if (event == QKeySequence::Cut) {
        cut();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::Paste) {
        paste();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::DeleteStartOfWord) {
        if (hasSelection()) {
            deleteSelection();
        } else {
            const qsizetype from = previousWord(m_cursor);
            change(from, m_cursor - from, QString(), Caret::AfterInsertion);
        }
    } else if (event == QKeySequence::DeleteEndOfWord) {
        if (hasSelection()) {
            deleteSelection();
        } else {
            change(m_cursor, nextWord(m_cursor) - m_cursor, QString(), Caret::AfterInsertion);
        }
    } else if ((event->key() == Qt::Key_Backspace && !(modifiers & ~Qt::ShiftModifier)) ||
               event == QKeySequence::Backspace) {
        if (hasSelection()) {
            deleteSelection();
        } else if (m_cursor > 0) {
            // One code point back, as Qt's boxes do: an accent typed last goes alone.
            qsizetype from = m_cursor - 1;
            if (from > 0 && m_text[from].isLowSurrogate() && m_text[from - 1].isHighSurrogate()) {
                --from;
            }
            change(from, m_cursor - from, QString(), Caret::AfterInsertion, true);
        }
    } else if (event == QKeySequence::Delete) {
        if (hasSelection()) {
            deleteSelection();
        } else if (m_cursor < m_text.size()) {
            change(m_cursor, nextCharacter(m_cursor) - m_cursor, QString(), Caret::AfterInsertion,
                   true);
        }
    } else if (event == QKeySequence::InsertParagraphSeparator) {
        change(selectionStart(), selectionEnd() - selectionStart(),
               QString(QChar(paragraphSeparator)), Caret::AfterInsertion);
    } else if (event == QKeySequence::InsertLineSeparator) {
        change(selectionStart(), selectionEnd() - selectionStart(), QString(QChar(lineSeparator)),
               Caret::AfterInsertion);
    } else {
        if (!isTyped(*event)) {
            event->ignore();
            return;
        }
        change(selectionStart(), selectionEnd() - selectionStart(), withSeparators(event->text()),
               Caret::AfterInsertion, true);
    }
    event->accept();
}

bool TextBox::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the box while it has the focus, whatever shortcuts the window
        // has.
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence::StandardKey ours[] = {
            QKeySequence::Undo,           QKeySequence::Redo,      QKeySequence::Cut,
            QKeySequence::Copy,           QKeySequence::Paste,     QKeySequence::SelectAll,
            QKeySequence::Delete,         QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord};
        if (isTyped(*key) || std::any_of(std::begin(ours), std::end(ours),
                                         [key](auto k) { return key->matches(k); })) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextBox::selectAll() {
    m_anchor = 0;
    m_cursor = m_text.size();
    m_atLineEnd = false;
    notifyCaret(false, true); // the selection's event alone, as Qt's boxes
    cursorMoved();
}

void TextBox::deleteSelection() {
    if (hasSelection()) {
        change(selectionStart(), selectionEnd() - selectionStart(), QString(),
               Caret::AfterInsertion);
    }
}

void TextBox::copy() {
    if (hasSelection()) {
        QApplication::clipboard()->setText(withNewlines(selectedText()));
    }
}

void TextBox::cut() {
    if (hasSelection()) {
        copy();
        deleteSelection();
    }
}

bool TextBox::canPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText() && !data->text().isEmpty();
}

void TextBox::paste() {
    insertFromMimeData(QApplication::clipboard()->mimeData());
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        return;
    }
    const QString text = source->text();
    if (!text.isEmpty()) { // as in Qt's boxes, pasting nothing keeps the selection
        insertPlainText(text);
    }
}

QMenu* TextBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto add = [&](const char* caption, QKeySequence::StandardKey key, const char* name,
                         bool enabled, auto slot) {
        QAction* action = menu->addAction(
            QCoreApplication::translate("QWidgetTextControl", caption) + shortcutText(key), this,
            slot);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
    };
    add("&Undo", QKeySequence::Undo, "edit-undo", isUndoAvailable(), &TextBox::undo);
    add("&Redo", QKeySequence::Redo, "edit-redo", isRedoAvailable(), &TextBox::redo);
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", hasSelection(), &TextBox::cut);
    add("&Copy", QKeySequence::Copy, "edit-copy", hasSelection(), &TextBox::copy);
    add("&Paste", QKeySequence::Paste, "edit-paste", canPaste(), &TextBox::paste);
    add("Delete", QKeySequence::UnknownKey, "edit-delete", hasSelection(),
        &TextBox::deleteSelection);
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", !m_text.isEmpty(),
        &TextBox::selectAll);
    return menu;
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const qsizetype at = positionAt(point);
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection()) {
            const QString text = clipboard->text(QClipboard::Selection);
            if (!text.isEmpty()) {
                setCursorPosition(at);
                insertPlainText(text);
            }
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressPoint = point;
    m_wordStart = m_wordEnd = -1;
    if (m_tripleClick.isActive() &&
        (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // The third click selects the paragraph with its line break.
        m_tripleClick.stop();
        qsizetype start = at;
        while (start > 0 && !isSeparator(m_text[start - 1])) {
            --start;
        }
        qsizetype end = at;
        while (end < m_text.size() && !isSeparator(m_text[end])) {
            ++end;
        }
        m_anchor = start;
        m_cursor = std::min(end + 1, m_text.size());
        m_atLineEnd = false;
        cursorMoved();
        return;
    }
    if (!event->modifiers().testFlag(Qt::ShiftModifier) && hasSelection() &&
        at >= selectionStart() && at < selectionEnd()) {
        m_mayDrag = true;
        return;
    }
    m_selecting = true;
    m_cursor = at;
    if (!event->modifiers().testFlag(Qt::ShiftModifier)) {
        m_anchor = at;
    }
    m_atLineEnd = false;
    notifyCaret(true, true); // a press starts a selection, told even while empty, as Qt's boxes
    cursorMoved();
}

void TextBox::extendSelectionTo(const QPoint& point) {
    const qsizetype at = positionAt(point);
    if (m_wordStart < 0) {
        m_cursor = at;
    } else {
        // After a double click the selection grows by whole words.
        qsizetype start = 0;
        qsizetype end = 0;
        wordAt(at, start, end);
        if (at < m_wordStart) {
            m_anchor = m_wordEnd;
            m_cursor = start;
        } else {
            m_anchor = m_wordStart;
            m_cursor = std::max(end, m_wordEnd);
        }
    }
    m_atLineEnd = false;
    cursorMoved();
}

void TextBox::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint point = event->position().toPoint();
    if (m_mayDrag) {
        if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_mayDrag = false;
            startDrag();
        }
        return;
    }
    if (!m_selecting) {
        return;
    }
    m_lastMousePoint = point;
    // Above or below the box the text scrolls under the pointer while the button is held.
    if (point.y() < 0 || point.y() > viewport()->height()) {
        if (!m_autoScroll.isActive()) {
            m_autoScroll.start(50, this);
        }
    } else {
        m_autoScroll.stop();
    }
    extendSelectionTo(point);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_mayDrag) {
        // A click inside the selection that did not become a drag.
        setCursorPosition(positionAt(event->position().toPoint()));
    }
    m_mayDrag = false;
    m_selecting = false;
    m_autoScroll.stop();
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    wordAt(positionAt(point), m_wordStart, m_wordEnd);
    m_anchor = m_wordStart;
    m_cursor = m_wordEnd;
    m_atLineEnd = false;
    m_mayDrag = false;
    m_selecting = true;
    m_doubleClickPoint = point;
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    cursorMoved();
}

void TextBox::startDrag() {
    auto* data = new QMimeData;
    data->setText(withNewlines(selectedText()));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    m_droppedOnSelf = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (action == Qt::MoveAction && !m_droppedOnSelf && drag->target() != this &&
        drag->target() != viewport()) {
        deleteSelection();
    }
    m_droppedOnSelf = false;
}

void TextBox::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) {
        event->acceptProposedAction();
        m_dropPosition = positionAt(event->position().toPoint());
        viewport()->update();
    } else {
        event->ignore();
    }
}

void TextBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    m_dropPosition = positionAt(event->position().toPoint());
    const bool self = event->source() == this;
    if (self && m_dropPosition >= selectionStart() && m_dropPosition <= selectionEnd() &&
        hasSelection()) {
        event->ignore(); // onto itself
    } else {
        event->acceptProposedAction();
    }
    viewport()->update();
}

void TextBox::dragLeaveEvent(QDragLeaveEvent* /*event*/) {
    m_dropPosition = -1;
    viewport()->update();
}

void TextBox::dropEvent(QDropEvent* event) {
    m_dropPosition = -1;
    const QString text = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    qsizetype at = positionAt(event->position().toPoint());
    const bool self = event->source() == this;
    if (text.isEmpty() ||
        (self && hasSelection() && at >= selectionStart() && at <= selectionEnd())) {
        event->ignore();
        viewport()->update();
        return;
    }
    if (self && event->dropAction() == Qt::MoveAction && hasSelection()) {
        // Moved within the box: out of its old place first.
        const qsizetype start = selectionStart();
        const qsizetype length = selectionEnd() - start;
        change(start, length, QString(), Caret::AfterInsertion);
        if (at > start) {
            at -= length;
        }
        m_droppedOnSelf = true;
    }
    const QString inserted = withSeparators(text);
    change(at, 0, inserted, Caret::AfterInsertion);
    m_anchor = at; // the dropped text stays selected
    cursorMoved();
    event->acceptProposedAction();
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        qsizetype start = selectionStart();
        qsizetype end = selectionEnd();
        if (!hasSelection() && event->replacementLength() > 0) {
            start = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_text.size());
            end = std::clamp<qsizetype>(start + event->replacementLength(), start, m_text.size());
        }
        change(start, end - start, withSeparators(commit), Caret::AfterInsertion, true);
    }
    m_preedit = event->preeditString();
    m_preeditCursor = static_cast<int>(m_preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
        }
    }
    viewport()->update();
    event->accept();
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Input methods see the text around the caret, not all of a text that may hold millions of
    // characters.
    constexpr qsizetype reach = 1000;
    const qsizetype from = std::max<qsizetype>(0, std::min(m_cursor, m_anchor) - reach);
    const qsizetype to = std::min(m_text.size(), std::max(m_cursor, m_anchor) + reach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRect(cursorRect().translated(viewport()->pos()));
    case Qt::ImAnchorRectangle: {
        const qsizetype line = lineAt(m_anchor);
        return QRect(QPoint(qRound(xOfPosition(m_anchor)), lineOrigin(line).y()) +
                         viewport()->pos(),
                     QSize(1, m_lineHeight));
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(m_cursor - from);
    case Qt::ImAnchorPosition:
        return static_cast<int>(m_anchor - from);
    case Qt::ImSurroundingText:
        return withNewlines(m_text.mid(from, to - from));
    case Qt::ImCurrentSelection:
        return withNewlines(selectedText());
    case Qt::ImTextBeforeCursor:
        return withNewlines(m_text.mid(from, m_cursor - from));
    case Qt::ImTextAfterCursor:
        return withNewlines(m_text.mid(m_cursor, to - m_cursor));
    case Qt::ImHints:
        return static_cast<int>(inputMethodHints());
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
