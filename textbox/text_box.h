#pragma once

#include "text_control.h"
#include "text_document.h"
#include "text_layout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>

#include <memory>

class QMenu;

// A multi-line box of the window: no border, Tab moves the focus, the vertical scroll bar always
// shown, lines wrapped at the box's width, at white space where there is some and anywhere
// otherwise. Its parts: the text and its history (TextDocument), the lines (TextLayout), what
// the user does to the text (TextControl); the box paints, scrolls, blinks its caret and signals.
// Only the lines in view are laid out by Qt, when they are painted.
//
// A line break is stored as one character, U+2029 (Enter) or U+2028 (Shift+Enter), as in a
// QTextDocument; CR LF, a lone CR or LF inserted by any means becomes U+2029.
class TextBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    ~TextBox() override;

    // The whole text with its separators; no copy is made.
    const QString& text() const { return m_document.text(); }
    // Separators as "\n", one unit each as in the box: what the clipboard and screen readers get.
    static QString withNewlines(QString text);
    // As QTextDocument::toPlainText: separators as "\n", no-break spaces as plain ones.
    QString toPlainText() const;

    // A command's writes: the whole text replaced, or text added at the end without touching
    // what is there. Both can be undone while the history keeps them (TextDocument: up to 4 M
    // units); the caret and selection move as the text under them. When memory runs out they
    // throw std::bad_alloc with the text as it was, or made whole.
    void replaceText(QString text);
    void appendText(QString text);

    qsizetype cursorPosition() const { return m_control.cursor(); }
    qsizetype anchorPosition() const { return m_control.anchor(); }
    void setCursorPosition(qsizetype position, bool keepAnchor = false);
    bool hasSelection() const { return m_control.hasSelection(); }
    qsizetype selectionStart() const { return m_control.selectionStart(); }
    qsizetype selectionEnd() const { return m_control.selectionEnd(); }
    QString selectedText() const { return m_control.selectedText(); }

    // What an input method is composing at the caret, shown but not yet in the text.
    QString preeditText() const { return m_control.preedit().text; }

    bool isUndoAvailable() const { return m_document.isUndoAvailable(); }
    bool isRedoAvailable() const { return m_document.isRedoAvailable(); }

    // Its parts, for tests and the accessibility interface.
    const TextDocument& document() const { return m_document; }
    const TextLayout& textLayout() const { return m_layout; }

    // The visual lines, for tests and the accessibility interface: how many, and where each
    // starts in the text.
    qsizetype lineCount() const { return m_layout.lineCount(); }
    qsizetype lineStart(qsizetype line) const { return m_layout.lineStart(line); }
    qsizetype lineAt(qsizetype position) const { return m_layout.lineAt(position); }
    // A character's rectangle in viewport coordinates, and the position nearest a point there.
    QRect characterRect(qsizetype position) const;
    qsizetype positionAt(const QPoint& point) const;
    QRect cursorRect() const;
    // Whether a position is on a line the view shows (in part, at the bottom, too): kept up to
    // date as the view scrolls, resizes or the text changes, so that asking costs nothing.
    bool isShown(qsizetype position) const {
        return position >= m_shownFrom && position < m_shownTo;
    }
    // Scrolls the lines from `start` to `end` into view, the start first; the caret stays.
    void scrollToRange(qsizetype start, qsizetype end);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The right-click menu, with Qt's own (translated) captions.
    QMenu* createStandardContextMenu();

    // Inserts as typing or pasting does, at the caret over the selection; one undo step.
    void insertPlainText(const QString& text);
    // Replaces the units from start to end with text, as one undo step, as a screen reader edits:
    // the caret and the selection move with the text around them, as under another's edit. When
    // memory runs out, the text stays as it was and outOfMemory() is sent instead of an exception.
    void replaceRange(qsizetype start, qsizetype end, const QString& text);

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void deleteSelection();

signals:
    void textChanged();
    void cursorPositionChanged();
    // What the user did (a key, an input method, the mouse, a drop, the menu, a screen reader)
    // ran out of memory before it changed the text, which is as it was.
    void outOfMemory();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class ViewAdapter;

    // Runs what the user does: an allocation that fails in it stops there, with the text as it
    // was or with an edit made whole, and never reaches Qt's event dispatch.
    template <class Action> bool guarded(Action&& action, bool report = true);

    QVariant inputMethodAnswer(Qt::InputMethodQuery query) const;
    void showChange(const TextDocument::Change& change, bool showCaret);
    void showCaretMove(TextControl::CaretMove how, bool showCaret);
    void updateScrollBar();
    void ensureCursorVisible();
    void ensureLineVisible(qsizetype line);
    void updateShown();
    void restartBlink();
    QPoint lineOrigin(qsizetype line) const; // top left of its text in the viewport
    qsizetype pageTop(bool down) const;      // the first line shown after a page move
    int topMargin() const;
    void notifyAccessibility(qsizetype position, const QString& removed, const QString& inserted);
    // Caret-moved and selection-changed for screen readers, each when it changed since last told,
    // as Qt's boxes send them; `caretEvent` false when the selection's event alone tells it.
    void notifyCaret(bool caretEvent = true, bool selectionEvent = false);

    TextDocument m_document;
    TextLayout m_layout{m_document.text()};
    std::unique_ptr<ViewAdapter> m_view;
    TextControl m_control;

    QBasicTimer m_blink;
    bool m_caretShown = false;
    qsizetype m_toldCursor = 0; // the caret and anchor screen readers last heard of
    qsizetype m_toldAnchor = 0;
    qsizetype m_shownFrom = 0; // the positions on the lines in view: [from, to)
    qsizetype m_shownTo = 1;
};
