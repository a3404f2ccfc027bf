#pragma once

#include "text_document.h"
#include "text_layout.h"

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextLayout>

#include <algorithm>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QWidget;
class PrimarySelection;

// What a user does to a box's text, without painting it: the caret and the selection, the keys
// (a table of bindings and one function for where a move goes), the mouse, drag and drop, the
// clipboard and input methods. It edits the document and asks its view for the rest.
class TextControl : public QObject {
public:
    // How the caret or the selection moved: screen readers hear of a press and of Select All
    // as from Qt's boxes.
    enum class CaretMove { Moved, Pressed, SelectedAll };

    // What the control needs of the widget that shows the text.
    class View {
    public:
        virtual ~View() = default;
        virtual QWidget* widget() = 0;     // the source of drags
        virtual QWidget* dropTarget() = 0; // where drops land
        // The position nearest a point of the view.
        virtual qsizetype positionAt(const QPoint& point) const = 0;
        virtual int viewHeight() const = 0;
        virtual qsizetype firstVisibleLine() const = 0;
        virtual int visibleLines() const = 0;
        virtual void scrollToLine(qsizetype first) = 0;
        // The first line shown after the view moves a page down or up (by the lines it shows).
        virtual qsizetype pageTop(bool down) const = 0;
        // Where a line's top is in the view, and whether the last line and the margin below it
        // are in view.
        virtual int lineTop(qsizetype line) const = 0;
        virtual bool endInView() const = 0;
        // Where x 0 of a line's text is in the view.
        virtual int lineLeft() const = 0;
        // The text changed; when `showCaret`, the caret is to come into view.
        virtual void textChanged(const TextDocument::Change& change, bool showCaret) = 0;
        // The caret or the selection moved, the text did not; when `showCaret`, the caret is to
        // come into view.
        virtual void caretMoved(CaretMove how, bool showCaret) = 0;
        virtual void ensureCaretVisible() = 0;
        virtual void repaint() = 0;
    };

    // Where the caret goes after an edit: after what was inserted, or with the text under it as
    // any cursor in a document does.
    enum class Caret { AfterInsertion, Follow };

    TextControl(TextDocument& document, TextLayout& layout, View& view);
    ~TextControl() override;

    // Text as the box keeps it: CR LF, a lone CR or LF become U+2029; U+2028 stays.
    static QString withSeparators(QString text);
    // Separators as "\n", one unit each as in the box: what the clipboard and screen readers get.
    static QString withNewlines(QString text);

    qsizetype cursor() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const;
    void setCursorPosition(qsizetype position, bool keepAnchor = false);
    void selectAll();
    // The line the caret shows on: the end of a line that wraps without white space is also the
    // start of the next one.
    qsizetype caretLine() const;
    // The input method's text being composed, at the caret.
    TextLayout::Preedit preedit() const;
    int preeditCursor() const { return m_preeditCursor; }
    // How the input method wants its text drawn, from the text's start; whether it hides the
    // caret meanwhile.
    bool hidesCaret() const { return m_hideCaret; }
    // Where a drag over the box would drop, or -1.
    qsizetype dropPosition() const { return m_dropPosition; }
    // x of a position on its line, the line's text starting at 0.
    qreal xOfPosition(qsizetype position) const;

    // Every change of the text goes through here; `join` and `sameStep` say how it goes into
    // the undo history (TextDocument::replace).
    void edit(qsizetype position, qsizetype removeCount, QString inserted, Caret caret,
              TextDocument::Join join = TextDocument::Join::Never, bool sameStep = false,
              qsizetype cursorBefore = -1);
    void insert(const QString& text); // at the caret over the selection, line breaks as the box's
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    bool canPaste() const;
    void deleteSelection();
    // Where the system has a primary selection (X11), the selection is offered as it: its text
    // is made only when someone asks for it, so that selecting millions of characters stays fast.
    void offerPrimarySelection();

    // Whether a key press edits the text, so that the box takes it before any shortcut.
    static bool isEditingKey(const QKeyEvent& event);
    void keyPress(QKeyEvent* event);
    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    void mouseDoubleClick(QMouseEvent* event);
    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);
    void inputMethod(QInputMethodEvent* event);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Move;
    struct Target {
        qsizetype position = 0;
        bool atLineEnd = false;
        bool keepX = false; // Up and Down keep going to the column they started at
        bool stays = false; // no line to go to: the caret and the selection stay
        bool page = false;  // a page move, which remembers where the caret was in the view
    };
    // A word or a paragraph selected by a double or triple click, as a cursor of the text with
    // an anchor and a position: both move with the text under them. Its x is the caret's when it
    // was selected: Up and Down go on from there after a Shift+click or a drag back into it.
    struct Span {
        qsizetype anchor = 0;
        qsizetype position = 0;
        qreal x = -1;
        bool selects() const { return anchor != position; }
        qsizetype start() const { return std::min(anchor, position); }
        qsizetype end() const { return std::max(anchor, position); }
    };

    bool moveByKey(QKeyEvent* event);
    Target moveTarget(Move move, bool select);
    Target lineTarget(qsizetype line);
    Target pageTarget(bool down);
    // After the caret or the selection moved: when `showCaret`, the caret comes into view.
    void cursorMoved(bool keepDesiredX = false, bool showCaret = true,
                     CaretMove how = CaretMove::Moved);
    // After anything that may have moved the caret: a page move's memory of where the caret was
    // in the view lasts while the caret stays where it put it.
    void caretMayHaveMoved();
    void followEdit(qsizetype position, qsizetype removed, qsizetype added);
    void showRestored(const TextDocument::Restored& restored);
    void insertFromMimeData(const QMimeData* source);
    // What is being composed goes into the text, as the input method commits it, or goes.
    void commitPreedit();
    // Where a point is in the text being composed (0 to its length), or -1 outside it.
    int preeditOffsetAt(const QPoint& point) const;
    // While selecting past the top or bottom edge, the next line scrolls in the sooner the
    // further the pointer is past it, as in Qt's box.
    void scheduleAutoScroll();
    // Before the text changes: the primary selection keeps the text that was selected.
    void keepPrimarySelection();
    void startDrag();
    void extendSelectionTo(const QPoint& point);
    // Both tell whether they went back to the word or paragraph remembered.
    bool extendByWords(qsizetype at, int x);
    bool extendByParagraphs(qsizetype at);

    TextDocument& m_document;
    TextLayout& m_layout;
    View& m_view;

    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    qreal m_desiredX = -1; // Up and Down keep the caret's x; -1: take it from the caret
    // The caret sits at the end of a line that wraps without white space, rather than at the
    // start of the next line, which is the same position in the text.
    bool m_atLineEnd = false;
    QString m_preedit;
    int m_preeditCursor = 0;
    bool m_hideCaret = false;
    QList<QTextLayout::FormatRange> m_preeditFormats;

    bool m_selecting = false;    // the left button is down and extends the selection
    int m_pressedInPreedit = -1; // where the left button went down in the text being composed
    bool m_mayDrag = false;      // pressed inside the selection: a drag may start
    QPoint m_pressPoint;
    QPoint m_lastMousePoint;   // while selecting: where the pointer is, for autoscroll
    QBasicTimer m_autoScroll;  // the pointer is above or below the box while selecting
    QBasicTimer m_tripleClick; // runs for a double-click interval after a double click
    QPoint m_doubleClickPoint;
    // What the last double and triple clicks selected, until a plain click elsewhere: dragging
    // and Shift+click go on by words or by paragraphs from them, as in Qt's box.
    Span m_word;
    Span m_paragraph;
    // A page move keeps the caret this far from the top of the view, in pixels, through a run
    // of page moves; -1 when none is going on.
    int m_pageY = -1;
    qsizetype m_caretSeen = 0;     // where the caret was after the last action
    qsizetype m_dropPosition = -1; // where a drag over the box would drop, for the caret
    bool m_droppedOnSelf = false;  // a drag of our own selection ended inside the box
    // What the box offers as the primary selection, while the system's clipboard keeps it.
    QPointer<PrimarySelection> m_primary;
};
