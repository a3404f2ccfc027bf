// The mouse and drag and drop: clicks, double and triple clicks, selecting by dragging (with
// autoscroll past the edges), dragging the selection out and text in.

#include "text_control.h"

#include "text_boundaries.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

void TextControl::mousePress(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const qsizetype at = m_view.positionAt(point);
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection()) {
            const QString text = clipboard->text(QClipboard::Selection);
            if (!text.isEmpty()) {
                setCursorPosition(at);
                insert(text);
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
        const QString& text = m_document.text();
        m_anchor = boundaries::paragraphStart(text, at);
        m_cursor = std::min(boundaries::paragraphEnd(text, at) + 1, text.size());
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
    cursorMoved();
}

void TextControl::extendSelectionTo(const QPoint& point) {
    const qsizetype at = m_view.positionAt(point);
    if (m_wordStart < 0) {
        m_cursor = at;
    } else {
        // After a double click the selection grows by whole words.
        const boundaries::Range word = boundaries::wordAt(m_document.text(), at);
        if (at < m_wordStart) {
            m_anchor = m_wordEnd;
            m_cursor = word.start;
        } else {
            m_anchor = m_wordStart;
            m_cursor = std::max(word.end, m_wordEnd);
        }
    }
    m_atLineEnd = false;
    cursorMoved();
}

void TextControl::mouseMove(QMouseEvent* event) {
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
    if (point.y() < 0 || point.y() > m_view.viewHeight()) {
        if (!m_autoScroll.isActive()) {
            m_autoScroll.start(50, this);
        }
    } else {
        m_autoScroll.stop();
    }
    extendSelectionTo(point);
}

void TextControl::mouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_mayDrag) {
        // A click inside the selection that did not become a drag.
        setCursorPosition(m_view.positionAt(event->position().toPoint()));
    }
    m_mayDrag = false;
    m_selecting = false;
    m_autoScroll.stop();
}

void TextControl::mouseDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const boundaries::Range word = boundaries::wordAt(m_document.text(), m_view.positionAt(point));
    m_wordStart = word.start;
    m_wordEnd = word.end;
    m_anchor = m_wordStart;
    m_cursor = m_wordEnd;
    m_atLineEnd = false;
    m_mayDrag = false;
    m_selecting = true;
    m_doubleClickPoint = point;
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    cursorMoved();
}

void TextControl::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
    } else if (event->timerId() == m_autoScroll.timerId()) {
        m_view.scrollToLine(m_view.firstVisibleLine() + (m_lastMousePoint.y() < 0 ? -1 : 1));
        extendSelectionTo(m_lastMousePoint);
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
    m_dropPosition = m_view.positionAt(event->position().toPoint());
    const bool self = event->source() == m_view.widget();
    if (self && m_dropPosition >= selectionStart() && m_dropPosition <= selectionEnd() &&
        hasSelection()) {
        event->ignore(); // onto itself
    } else {
        event->acceptProposedAction();
    }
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
    if (text.isEmpty() ||
        (self && hasSelection() && at >= selectionStart() && at <= selectionEnd())) {
        event->ignore();
        m_view.repaint();
        return;
    }
    if (self && event->dropAction() == Qt::MoveAction && hasSelection()) {
        // Moved within the box: out of its old place first.
        const qsizetype start = selectionStart();
        const qsizetype length = selectionEnd() - start;
        edit(start, length, QString(), Caret::AfterInsertion);
        if (at > start) {
            at -= length;
        }
        m_droppedOnSelf = true;
    }
    edit(at, 0, withSeparators(text), Caret::AfterInsertion);
    m_anchor = at; // the dropped text stays selected
    cursorMoved();
    event->acceptProposedAction();
}
