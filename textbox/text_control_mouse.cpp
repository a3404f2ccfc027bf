// The mouse and drag and drop: clicks, double and triple clicks, selecting by dragging (with
// autoscroll past the edges), dragging the selection out and text in.

#include "text_control.h"

#include "text_boundaries.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace {
constexpr char16_t paragraphSeparator = 0x2029;
} // namespace

// As in Qt's box: a double click remembers its word and a triple click its paragraph until a
// plain click elsewhere; dragging and Shift+click go on by words or by paragraphs from them.
void TextControl::mousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    // As in Qt's box: a click on the text being composed is the input method's (told when the
    // button comes up); a click anywhere else ends the composition, committing what it has.
    m_pressPoint = point;
    m_pressedInPreedit = preeditOffsetAt(point);
    if (m_pressedInPreedit >= 0) {
        return;
    }
    commitPreedit();
    const qsizetype at = m_view.positionAt(point);
    m_mayDrag = false;
    m_selecting = true;
    if (m_tripleClick.isActive() &&
        (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // The third click selects the caret's paragraph with its line break.
        m_tripleClick.stop();
        const QString& text = m_document.text();
        m_anchor = boundaries::paragraphStart(text, m_cursor);
        m_cursor = std::min(boundaries::paragraphEnd(text, m_cursor) + 1, text.size());
        m_atLineEnd = false;
        m_paragraph = {m_anchor, m_cursor, xOfPosition(m_cursor)};
        cursorMoved();
        return;
    }
    if (event->modifiers() == Qt::ShiftModifier) {
        extendSelectionTo(point);
        m_view.ensureCaretVisible();
        return;
    }
    if (hasSelection() && at >= selectionStart() && at <= selectionEnd()) {
        m_mayDrag = true;
        return;
    }
    m_word = m_paragraph = Span{};
    m_cursor = m_anchor = at;
    m_atLineEnd = false;
    cursorMoved(false, true, CaretMove::Pressed);
}

// Each way sets where Up and Down go on from, as Qt's box does: the caret's x where it moves the
// caret, a remembered word's or paragraph's when it goes back to one, and the x before when the
// pointer is over nothing it extends to. Going back to a remembered word or paragraph brings the
// caret into view, as Qt's box does when it puts back the cursor it kept; otherwise the pointer
// scrolls the view, not the caret.
void TextControl::extendSelectionTo(const QPoint& point) {
    const qsizetype at = m_view.positionAt(point);
    bool backInSpan = false;
    if (m_paragraph.selects()) {
        backInSpan = extendByParagraphs(at);
    } else if (m_word.selects()) {
        backInSpan = extendByWords(at, point.x());
    } else if (m_selecting) {
        m_cursor = at;
        m_desiredX = -1;
    } else {
        return; // after a double click where there was no word to select
    }
    m_atLineEnd = false;
    cursorMoved(true, backInSpan);
}

bool TextControl::extendByParagraphs(qsizetype at) {
    const QString& text = m_document.text();
    m_desiredX = -1;
    if (at >= m_paragraph.start() && at <= m_paragraph.end()) {
        m_anchor = m_paragraph.anchor;
        m_cursor = m_paragraph.position;
        m_desiredX = m_paragraph.x;
        return true;
    }
    if (at < m_paragraph.position) {
        m_anchor = m_paragraph.end();
        m_cursor = boundaries::paragraphStart(text, at);
    } else {
        m_anchor = m_paragraph.start();
        m_cursor = std::min(boundaries::paragraphEnd(text, at) + 1, text.size());
    }
    return false;
}

// To the start or the end of the word under the pointer, whichever is nearer, when the pointer is
// over a word that lies on one line.
bool TextControl::extendByWords(qsizetype at, int x) {
    if (at >= m_word.start() && at <= m_word.end()) {
        m_anchor = m_word.anchor;
        m_cursor = m_word.position;
        m_desiredX = m_word.x;
        return true;
    }
    const QString& text = m_document.text();
    const boundaries::Range word = boundaries::wordAt(text, at);
    const bool paragraphStart = at == 0 || text[at - 1].unicode() == paragraphSeparator;
    const bool paragraphEnd = at == text.size() || text[at].unicode() == paragraphSeparator;
    if (paragraphStart || (paragraphEnd && text[at - 1].isSpace()) || word.end == word.start ||
        m_layout.lineAt(word.end) != m_layout.lineAt(word.start)) {
        return false;
    }
    const qsizetype line = m_layout.lineAt(word.start);
    const qreal startX = m_view.lineLeft() + m_layout.xInLine(line, word.start);
    const qreal endX = m_view.lineLeft() + m_layout.xInLine(line, word.end);
    if (x < startX || x > endX) {
        return false;
    }
    m_anchor = at < m_word.position ? m_word.end() : m_word.start();
    m_cursor = x - startX < endX - x ? word.start : word.end;
    m_desiredX = -1;
    return false;
}

namespace {
// Pixels past the top or bottom edge of a view of `height`, or 0 inside it.
int pastEdge(int y, int height) {
    return y < 0 ? -y : std::max(0, y - height + 1);
}
} // namespace

int TextControl::preeditOffsetAt(const QPoint& point) const {
    const TextLayout::Preedit shown = preedit();
    const int top = shown.text.isEmpty() ? 0 : m_view.lineTop(shown.line);
    if (shown.text.isEmpty() || point.y() < top || point.y() >= top + m_layout.lineHeight()) {
        return -1;
    }
    QTextLayout layout;
    const TextLayout::LaidOutLine laidOut = m_layout.layoutLine(layout, shown.line, shown);
    if (!laidOut.line.isValid()) {
        return -1;
    }
    const qsizetype at = laidOut.line.xToCursor(point.x() - m_view.lineLeft()) - laidOut.offset -
                         (shown.position - m_layout.lineStart(shown.line));
    return at >= 0 && at <= shown.text.size() ? static_cast<int>(at) : -1;
}

void TextControl::mouseMove(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint point = event->position().toPoint();
    if (m_pressedInPreedit >= 0) {
        // As in Qt's box: a press on the text being composed that moves to another place ends
        // the composition and leaves the caret where it was pressed, selecting nothing.
        const auto place = [this](const QPoint& at) {
            const int offset = preeditOffsetAt(at);
            return offset >= 0 ? -1 - offset : m_view.positionAt(at);
        };
        if (!m_preedit.isEmpty() && place(point) != place(m_pressPoint)) {
            commitPreedit();
            m_cursor = m_anchor = m_view.positionAt(m_pressPoint);
            m_atLineEnd = false;
            cursorMoved(false, false);
        }
        return;
    }
    if (m_mayDrag) {
        if ((point - m_pressPoint).manhattanLength() > QApplication::startDragDistance()) {
            m_mayDrag = false;
            startDrag();
        }
        return;
    }
    m_lastMousePoint = point;
    // Above or below the box the text scrolls under the pointer while the button is held.
    if (pastEdge(point.y(), m_view.viewHeight()) > 0) {
        if (!m_autoScroll.isActive()) {
            scheduleAutoScroll();
        }
    } else {
        m_autoScroll.stop();
    }
    extendSelectionTo(point);
}

void TextControl::scheduleAutoScroll() {
    const int past = std::max(7, pastEdge(m_lastMousePoint.y(), m_view.viewHeight()));
    m_autoScroll.start(std::max(1, 4900 / (past * past)), this);
}

void TextControl::mouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        // As in Qt's box: the caret goes where the button was, and the primary selection is
        // pasted there if there is one.
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection()) {
            setCursorPosition(m_view.positionAt(event->position().toPoint()));
            insertFromMimeData(clipboard->mimeData(QClipboard::Selection));
        }
        return;
    }
    if (event->button() == Qt::LeftButton && m_pressedInPreedit >= 0) {
        if (!m_preedit.isEmpty()) {
            QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, m_pressedInPreedit);
        }
        m_pressedInPreedit = -1;
        return;
    }
    if (event->button() == Qt::LeftButton && m_mayDrag) {
        // A click inside the selection that did not become a drag.
        m_cursor = m_anchor = m_view.positionAt(event->position().toPoint());
        m_atLineEnd = false;
        cursorMoved(false, false);
    }
    m_mayDrag = false;
    m_selecting = false;
    m_autoScroll.stop();
}

void TextControl::mouseDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // As in Qt's box: a double click, on the text being composed too, ends the composition.
    m_pressedInPreedit = -1;
    commitPreedit();
    const QPoint point = event->position().toPoint();
    const qsizetype at = m_view.positionAt(point);
    m_mayDrag = false;
    m_cursor = m_anchor = at;
    // A line with no text selects nothing; a line break made with Shift+Enter is text here, as
    // in Qt's box.
    const qsizetype line = m_layout.lineAt(at);
    const qsizetype start = m_layout.lineStart(line);
    const qsizetype end = m_layout.lineEnd(line);
    if (m_layout.lineTextEnd(line) > start ||
        (end > start && m_document.text()[end - 1].unicode() != paragraphSeparator)) {
        const boundaries::Range word = boundaries::wordAt(m_document.text(), at);
        m_anchor = word.start;
        m_cursor = word.end;
    }
    m_atLineEnd = false;
    m_word = {m_anchor, m_cursor, xOfPosition(m_cursor)};
    m_doubleClickPoint = point;
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    cursorMoved(false, false);
}

void TextControl::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
    } else if (event->timerId() == m_autoScroll.timerId()) {
        m_view.scrollToLine(m_view.firstVisibleLine() + (m_lastMousePoint.y() < 0 ? -1 : 1));
        extendSelectionTo(m_lastMousePoint);
        scheduleAutoScroll();
    } else {
        QObject::timerEvent(event);
    }
}

void TextControl::startDrag() {
    auto* data = new QMimeData;
    data->setText(withNewlines(selectedText()));
    auto* drag = new QDrag(m_view.widget());
    drag->setMimeData(data);
    m_droppedOnSelf = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (action == Qt::MoveAction && !m_droppedOnSelf && drag->target() != m_view.widget() &&
        drag->target() != m_view.dropTarget()) {
        deleteSelection();
    }
    m_droppedOnSelf = false;
}

void TextControl::dragEnter(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) {
        event->acceptProposedAction();
        m_dropPosition = m_view.positionAt(event->position().toPoint());
        m_view.repaint();
    } else {
        event->ignore();
    }
}

void TextControl::dragMove(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Onto the dragged selection itself too, as in Qt's box: it moves there, to where it was.
    m_dropPosition = m_view.positionAt(event->position().toPoint());
    event->acceptProposedAction();
    m_view.repaint();
}

void TextControl::dragLeave() {
    m_dropPosition = -1;
    m_view.repaint();
}

void TextControl::drop(QDropEvent* event) {
    m_dropPosition = -1;
    const QString text = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    qsizetype at = m_view.positionAt(event->position().toPoint());
    const bool self = event->source() == m_view.widget();
    if (text.isEmpty()) {
        event->ignore();
        m_view.repaint();
        return;
    }
    bool moved = false;
    if (self && event->dropAction() == Qt::MoveAction && hasSelection()) {
        // Moved within the box: out of its old place first, in the same undo step.
        const qsizetype start = selectionStart();
        const qsizetype length = selectionEnd() - start;
        edit(start, length, QString(), Caret::AfterInsertion);
        if (at >= start + length) {
            at -= length;
        } else if (at > start) {
            at = start; // onto itself
        }
        m_droppedOnSelf = true;
        moved = true;
    }
    // The caret after the dropped text, as in Qt's box.
    edit(at, 0, withSeparators(text), Caret::AfterInsertion, TextDocument::Join::Later, moved);
    event->acceptProposedAction();
}
