#pragma once

#include "line_breaker.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <vector>

class QMenu;
class QMimeData;
class QTextLayout;

// A multi-line box of the window: no border, Tab moves the focus, the vertical scroll bar always
// shown, lines wrapped at the box's width, at white space where there is some and anywhere
// otherwise. The box keeps its text in one string and breaks it into lines itself, from cached
// character widths in time linear in the text; only the lines in view are laid out by Qt, when
// they are painted. A plain-text edit lays out a whole paragraph at once, which takes seconds for
// the millions of characters a search report can hold.
//
// A line break is stored as one character, U+2029 (Enter) or U+2028 (Shift+Enter), as in a
// QTextDocument; CR LF, a lone CR or LF inserted by any means becomes U+2029.
class TextBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    ~TextBox() override;

    // The whole text with its separators; no copy is made.
    const QString& text() const { return m_text; }
    // Separators as "\n", one unit each as in the box: what the clipboard and screen readers get.
    static QString withNewlines(QString text);
    // As QTextDocument::toPlainText: separators as "\n", no-break spaces as plain ones.
    QString toPlainText() const;

    // A command's writes: the whole text replaced, or text added at the end without touching
    // what is there. Both can be undone; the caret and selection move as the text under them.
    void replaceText(const QString& text);
    void appendText(const QString& text);

    qsizetype cursorPosition() const { return m_cursor; }
    qsizetype anchorPosition() const { return m_anchor; }
    void setCursorPosition(qsizetype position, bool keepAnchor = false);
    bool hasSelection() const { return m_cursor != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const;

    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    // The visual lines, for tests and the accessibility interface: how many, and where each
    // starts in the text.
    qsizetype lineCount() const { return static_cast<qsizetype>(m_lineStarts.size()); }
    qsizetype lineStart(qsizetype line) const {
        return static_cast<qsizetype>(m_lineStarts[static_cast<std::size_t>(line)]);
    }
    qsizetype lineAt(qsizetype position) const;
    // A character's rectangle in viewport coordinates, and the position nearest a point there.
    QRect characterRect(qsizetype position) const;
    qsizetype positionAt(const QPoint& point) const;
    QRect cursorRect() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The right-click menu, with Qt's own (translated) captions.
    QMenu* createStandardContextMenu();

    // Inserts as typing or pasting does, at the caret over the selection; one undo step.
    void insertPlainText(const QString& text);
    // Replaces the units from start to end with text, as one undo step, as a screen reader edits:
    // the caret and the selection move with the text around them, as under another's edit.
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

protected:
    bool event(QEvent* event) override;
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
    // One undoable change: `removed` replaced by `inserted` at `position`.
    struct Edit {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        qsizetype cursorBefore = 0;
        qsizetype anchorBefore = 0;
        bool typing = false; // typed characters and Backspace merge into one step
    };
    enum class Caret { AfterInsertion, Follow };

    // Every change of the text goes through here.
    void change(qsizetype position, qsizetype removeCount, QString inserted, Caret caret,
                bool typing = false);
    void apply(Edit& edit, bool redo);
    void relayout(qsizetype position, qsizetype removed, qsizetype added);
    void relayoutAll();
    void updateScrollBar();
    void ensureCursorVisible();
    void cursorMoved(bool keepDesiredX = false);
    void restartBlink();

    double advance(char32_t codePoint) const;
    linebreak::Geometry geometry() const;
    int lineHeight() const { return m_lineHeight; }
    qsizetype lineEnd(qsizetype line) const;     // past its last character, separator included
    qsizetype lineTextEnd(qsizetype line) const; // before a trailing separator
    QPoint lineOrigin(qsizetype line) const;     // top left of its text in the viewport
    void layoutLine(QTextLayout& layout, qsizetype line) const;
    qsizetype positionInLine(qsizetype line, qreal x) const;
    qreal xOfPosition(qsizetype position) const;

    // Movement by characters and words over a window of text around a position, so that a
    // key press costs the same in a box of ten characters as in one of ten million.
    qsizetype nextCharacter(qsizetype position) const;
    qsizetype previousCharacter(qsizetype position) const;
    qsizetype nextWord(qsizetype position) const;
    qsizetype previousWord(qsizetype position) const;
    void wordAt(qsizetype position, qsizetype& start, qsizetype& end) const;

    bool moveByKey(QKeyEvent* event);
    bool canPaste() const;
    void insertFromMimeData(const QMimeData* source);
    void startDrag();
    void extendSelectionTo(const QPoint& point);
    qsizetype caretLine() const;
    void fontChanged();
    void notifyAccessibility(qsizetype position, const QString& removed, const QString& inserted);
    // Caret-moved and selection-changed for screen readers, as Qt's boxes send them: each when it
    // changed since last told; `caretEvent` false when the selection's event alone tells it.
    void notifyCaret(bool caretEvent = true, bool selectionEvent = false);

    QString m_text;
    std::vector<linebreak::Index> m_lineStarts{0};
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    qreal m_desiredX = -1; // Up and Down keep the caret's x; -1: take it from the caret

    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
    bool m_mergeTyping = false; // the next typed character may join the last undo step

    mutable std::vector<float> m_advances; // per UTF-16 unit, < 0 until measured
    mutable QHash<char32_t, float> m_wideAdvances;
    int m_lineHeight = 1;
    int m_breakWidth = -1;

    QBasicTimer m_blink;
    bool m_caretShown = false;
    QString m_preedit;
    int m_preeditCursor = 0;

    bool m_selecting = false; // the left button is down and extends the selection
    bool m_mayDrag = false;   // pressed inside the selection: a drag may start
    QPoint m_pressPoint;
    QPoint m_lastMousePoint;   // while selecting: where the pointer is, for autoscroll
    QBasicTimer m_autoScroll;  // the pointer is above or below the box while selecting
    QBasicTimer m_tripleClick; // runs for a double-click interval after a double click
    QPoint m_doubleClickPoint;
    qsizetype m_wordStart = -1;    // the word a double click selected, while its button is
    qsizetype m_wordEnd = -1;      // held: dragging then selects whole words
    qsizetype m_dropPosition = -1; // where a drag over the box would drop, for the caret
    bool m_droppedOnSelf = false;  // a drag of our own selection ended inside the box
    // The caret sits at the end of a line that wraps without white space, rather than at the
    // start of the next line, which is the same position in the text.
    bool m_atLineEnd = false;
    qsizetype m_toldCursor = 0; // the caret and anchor screen readers last heard of
    qsizetype m_toldAnchor = 0;
};
